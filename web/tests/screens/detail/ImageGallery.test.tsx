// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../../src/store';
import { ImageGallery } from '../../../src/screens/detail/ImageGallery';
import { modalOpen } from '../../../src/screens/shared/useModalKeyboard';
import { byText, cleanup, click, render } from '../dom';

afterEach(cleanup);

const IMAGES = ['data:image/png;base64,AA==', 'data:image/png;base64,BB==', 'data:image/png;base64,CC=='];
const viewer = () => document.querySelector<HTMLElement>('[data-testid=image-viewer]');
const shownImage = () => viewer()!.querySelector('img')!.getAttribute('src');
const thumbnails = (container: HTMLElement) => [...container.querySelectorAll<HTMLButtonElement>('.grid > button:not([data-testid])')];

describe('gallery', () => {
  it('shows nothing for no images and no add action', async () => {
    const container = await render(<ImageGallery images={[]} />);
    expect(container.innerHTML).toBe('');
  });

  it('shows the count and the add tile alone for no images; the tile calls the action', async () => {
    const onAdd = vi.fn();
    useAppStore.setState({ lang: 'en' });
    const container = await render(<ImageGallery images={[]} onAdd={onAdd} />);
    expect(container.textContent).toBe('Images (0)');
    expect(thumbnails(container)).toHaveLength(0);
    await click(container.querySelector('[data-testid=add-image]'));
    expect(onAdd).toHaveBeenCalledTimes(1);
  });

  it('shows one square thumbnail per image in order, with empty alternative text, and no add tile without the action', async () => {
    const container = await render(<ImageGallery images={IMAGES} />);
    expect(container.textContent).toBe('Görseller (3)');
    const images = thumbnails(container).map((tile) => tile.querySelector('img')!);
    expect(images.map((img) => [img.getAttribute('src'), img.getAttribute('alt')])).toEqual(IMAGES.map((src) => [src, '']));
    expect(container.querySelector('[data-testid=add-image]')).toBeNull();
  });
});

describe('viewer', () => {
  it('opens over the whole document, outside the gallery, at the clicked image', async () => {
    const container = await render(<ImageGallery images={IMAGES} />);
    await click(thumbnails(container)[1]!);
    expect(viewer()!.parentElement).toBe(document.body);
    expect(container.contains(viewer())).toBe(false);
    expect(viewer()!.className).toContain('fixed');
    expect(viewer()!.className).toContain('inset-0');
    // A modal dialog named for assistive technology.
    expect([viewer()!.getAttribute('role'), viewer()!.getAttribute('aria-modal'), viewer()!.getAttribute('aria-label')]).toEqual(['dialog', 'true', 'Görseller']);
    expect(shownImage()).toBe(IMAGES[1]);
  });

  it('"›" and "‹" step with wrap-around without closing', async () => {
    const container = await render(<ImageGallery images={IMAGES} />);
    await click(thumbnails(container)[2]!);
    await click(byText(viewer()!, '›', 'button'));
    expect(shownImage()).toBe(IMAGES[0]);
    await click(byText(viewer()!, '‹', 'button'));
    expect(shownImage()).toBe(IMAGES[2]);
    await click(byText(viewer()!, '‹', 'button'));
    expect(shownImage()).toBe(IMAGES[1]);
  });

  it.each([
    ['the image does nothing', (overlay: HTMLElement) => overlay.querySelector('img'), true],
    ['the overlay closes', (overlay: HTMLElement) => overlay, false],
    ['"✕" closes', (overlay: HTMLElement) => byText(overlay, '✕', 'button'), false],
  ])('a click on %s', async (_, target, staysOpen) => {
    const container = await render(<ImageGallery images={IMAGES} />);
    await click(thumbnails(container)[0]!);
    await click(target(viewer()!));
    expect(viewer() !== null).toBe(staysOpen);
  });

  it('one image shows no steps', async () => {
    const container = await render(<ImageGallery images={IMAGES.slice(0, 1)} />);
    await click(thumbnails(container)[0]!);
    expect([...viewer()!.querySelectorAll('button')].map((button) => button.textContent)).toEqual(['✕']);
  });

  it('shows a quiet placeholder for an image that cannot be loaded, in its tile and in the viewer', async () => {
    const container = await render(<ImageGallery images={IMAGES} />);
    const failing = thumbnails(container)[1]!.querySelector('img')!;
    await act(async () => void failing.dispatchEvent(new Event('error')));
    expect(failing.className).toBe('hidden');
    expect(failing.getAttribute('src')).toBe(IMAGES[1]);
    expect(thumbnails(container).map((tile) => tile.querySelector('[data-testid=image-placeholder]') !== null)).toEqual([false, true, false]);

    await click(thumbnails(container)[1]!);
    await act(async () => void viewer()!.querySelector('img')!.dispatchEvent(new Event('error')));
    const placeholder = viewer()!.querySelector('[data-testid=image-placeholder]')!;
    expect(placeholder.className).toContain('bg-[var(--card)]');
    // Like the image itself, a click on it does not close the viewer; the next image shows as usual.
    await click(placeholder);
    expect(viewer()).not.toBeNull();
    await click(byText(viewer()!, '›', 'button'));
    expect(shownImage()).toBe(IMAGES[2]);
    expect(viewer()!.querySelector('[data-testid=image-placeholder]')).toBeNull();
  });

  it("is a modal layer: the focus goes into it, Tab stays in it, the page's shortcuts rest, and the focus comes back", async () => {
    const container = await render(<ImageGallery images={IMAGES} />);
    const thumbnail = thumbnails(container)[1]!;
    thumbnail.focus();
    await click(thumbnail);
    expect(modalOpen()).toBe(true);
    expect(document.activeElement!.textContent).toBe('✕');
    const tab = async (shiftKey = false) => {
      const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true });
      await act(async () => void document.activeElement!.dispatchEvent(event));
      return document.activeElement!.textContent;
    };
    expect([await tab(), await tab(), await tab(), await tab(true)]).toEqual(['‹', '›', '✕', '›']);
    await click(byText(viewer()!, '✕', 'button'));
    expect(modalOpen()).toBe(false);
    expect(document.activeElement).toBe(thumbnail);
  });

  it('goes away with the gallery', async () => {
    const container = await render(<ImageGallery images={IMAGES} />);
    await click(thumbnails(container)[0]!);
    await cleanup();
    expect(viewer()).toBeNull();
  });
});
