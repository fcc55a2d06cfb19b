// @vitest-environment node
// Every character the page can show in its own texts has a glyph in a font
// that fontconfig knows, so no text of either language shows a box. The set-up
// script installs the fonts; this test keeps a later text from needing another.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseAst } from 'rolldown/parseAst';
import { describe, expect, it } from 'vitest';
import { translations } from '../src/texts';

const SOURCE = fileURLToPath(new URL('../src', import.meta.url));

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(file);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [file] : [];
  });
}

// The texts a source file holds: string literals, template parts and JSX text
// (the page's fixed symbols are among them); comments and regular expressions
// are no text.
function textsOf(file: string): string[] {
  const texts: string[] = [];
  const visit = (node: unknown): void => {
    if (Array.isArray(node)) return node.forEach(visit);
    if (typeof node !== 'object' || node === null) return;
    const { type, value } = node as { type?: string; value?: unknown };
    if ((type === 'Literal' || type === 'JSXText') && typeof value === 'string') texts.push(value);
    if (type === 'TemplateElement') texts.push((value as { cooked: string | null }).cooked ?? '');
    Object.values(node).forEach(visit);
  };
  visit(parseAst(readFileSync(file, 'utf8'), { lang: file.endsWith('.tsx') ? 'tsx' : 'ts' }));
  return texts;
}

// Control characters and lone surrogates are drawn by nobody.
const SHOWN = /[^\p{Cc}\p{Cs}]/u;

function pageCharacters(): Set<string> {
  const texts = [...Object.values(translations.tr), ...Object.values(translations.en), ...sourceFiles(SOURCE).flatMap(textsOf)];
  return new Set(texts.flatMap((text) => [...text]).filter((char) => SHOWN.test(char)));
}

// Code points covered by any installed font: fontconfig lists each font's
// charset as hexadecimal ranges ("20-7e a0-17f 2713").
function installedCoverage(): (codePoint: number) => boolean {
  const ranges = execFileSync('fc-list', ['--format', '%{charset}\\n'], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 })
    .split(/\s+/)
    .filter(Boolean)
    .map((range) => range.split('-').map((hex) => parseInt(hex, 16)))
    .map(([first, last]) => [first!, last ?? first!] as const);
  return (codePoint) => ranges.some(([first, last]) => codePoint >= first && codePoint <= last);
}

describe('glyphs', () => {
  const characters = pageCharacters();

  it('the page\'s characters are collected from both languages and the fixed symbols of the screens', () => {
    for (const char of ['＋', '⌘', '●', '✓', '🔴', '🧶', 'ş', 'İ', 'ı', '✕', '✎', '‹', '›', '→', '−', '🔗', '🕸']) {
      expect(characters, char).toContain(char);
    }
  });

  it('each has a glyph in an installed font', () => {
    const covered = installedCoverage();
    const missing = [...characters]
      .filter((char) => !covered(char.codePointAt(0)!))
      .map((char) => `${char} U+${char.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}`);
    expect(missing, 'characters without a glyph in any installed font (scripts/install-deps.sh installs the fonts)').toEqual([]);
  });
});
