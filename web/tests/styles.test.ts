// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const css = readFileSync(new URL('../src/styles/index.css', import.meta.url), 'utf8');

/** The custom properties declared directly in the first block whose selector is `selector`. */
function variables(selector: string): Record<string, string> {
  const start = css.indexOf(`${selector} {`);
  const block = css.slice(start, css.indexOf('\n  }', start));
  return Object.fromEntries([...block.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

const THEMES: Record<string, [string, string]> = {
  '--paper': ['#e9e2d0', '#1c1c20'],
  '--paper-deep': ['#ddd3ba', '#151518'],
  '--card': ['#f6f1e4', '#242428'],
  '--ink': ['#211f1a', '#e4e2de'],
  '--ink-soft': ['#5a564c', '#8e8c86'],
  '--hairline': ['#c7bb9d', '#3a3a40'],
  '--thread': ['#8f2d2d', '#d45a4a'],
  '--thread-soft': ['#b5544f', '#e07060'],
  '--brass': ['#9c7a2e', '#c8a03a'],
  '--teal': ['#2c4a47', '#4a7a72'],
};

describe('style sheet', () => {
  it('starts with the web-font import of the three families, shown at once in a fallback', () => {
    const first = css.replace(/\/\*[\s\S]*?\*\//g, '').trim().split('\n')[0];
    expect(first).toMatch(/^@import url\("https:\/\/fonts\.googleapis\.com\/css2\?/);
    for (const family of ['family=Fraunces:ital,opsz,wght@', 'family=Inter:wght@400;500;600', 'family=IBM+Plex+Mono:wght@400;500', 'display=swap']) {
      expect(first).toContain(family);
    }
    expect(css).toMatch(/font-family: "Fraunces", serif/);
    expect(css).toMatch(/font-family: "Inter", sans-serif/);
    expect(css).toMatch(/font-family: "IBM Plex Mono", monospace/);
  });

  it('defines every theme variable in both themes', () => {
    const light = variables(':root');
    const dark = variables(':root.dark');
    for (const [name, [lightValue, darkValue]] of Object.entries(THEMES)) {
      expect(light[name], name).toBe(lightValue);
      expect(dark[name], name).toBe(darkValue);
    }
    expect(light['--paper-grain']).toContain("opacity='0.035'");
    expect(dark['--paper-grain']).toContain("opacity='0.06'");
  });

  it('stacks every pop-up below every veil and modal, the viewer on top', () => {
    const layer = (name: string) => Number(variables(':root')[`--layer-${name}`]);
    const order = ['popup', 'veil', 'panel', 'editor', 'dialog', 'viewer'].map(layer);
    expect(order.every(Number.isFinite)).toBe(true);
    expect([...order].sort((a, b) => a - b)).toEqual(order);
    expect(new Set(order).size).toBe(order.length);
  });

  it('defines the shared classes and stills them under reduced motion', () => {
    for (const name of ['font-fraunces', 'font-mono', 'perforation', 'link-chip', 'detail-panel', 'scrim']) {
      expect(css).toContain(`.${name} {`);
    }
    expect(css).toMatch(/@media \(prefers-reduced-motion: reduce\)\s*{\s*\.detail-panel,\s*\.scrim\s*{\s*transition: none;/);
  });
});
