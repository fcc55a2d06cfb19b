// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GalleryImage } from '../../../src/screens/detail/GalleryImage';
import { cleanup, render, settle } from '../dom';

// The web view's decoding aside and its bitmaps, which jsdom lacks: every
// picture decodes to the natural size named in its address ("#<w>x<h>").
let decodeFails: boolean;
let pending: (() => void)[];
const createImageBitmap = vi.fn(async () => ({ close: vi.fn() }) as unknown as ImageBitmap);
const transferred = vi.fn();

beforeEach(() => {
  decodeFails = false;
  pending = [];
  createImageBitmap.mockClear();
  transferred.mockClear();
  vi.stubGlobal('createImageBitmap', createImageBitmap);
  // Decoding ends when the test lets it (finishDecoding).
  HTMLImageElement.prototype.decode = function decode(this: HTMLImageElement) {
    return new Promise<void>((resolve, reject) => pending.push(() => (decodeFails ? reject(new Error('EncodingError')) : resolve())));
  };
  for (const [property, index] of [['naturalWidth', 1], ['naturalHeight', 2]] as const) {
    Object.defineProperty(HTMLImageElement.prototype, property, {
      configurable: true,
      get(this: HTMLImageElement) {
        return Number(/#(\d+)x(\d+)$/.exec(this.src)?.[index] ?? 0);
      },
    });
  }
  HTMLCanvasElement.prototype.getContext = (() => ({ transferFromImageBitmap: transferred })) as never;
});

afterEach(async () => {
  await cleanup();
  vi.unstubAllGlobals();
  delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
  delete (HTMLImageElement.prototype as { naturalWidth?: unknown }).naturalWidth;
  delete (HTMLImageElement.prototype as { naturalHeight?: unknown }).naturalHeight;
});

const HUGE = 'data:image/png;base64,AA==#20000x20000';
const SMALL = 'data:image/png;base64,BB==#300x200';

async function finishDecoding() {
  // The picture is asked for again before it is shrunk.
  for (let round = 0; round < 3; round += 1) {
    for (const finish of pending.splice(0)) finish();
    await settle();
  }
}

async function show(src: string, fit: 'cover' | 'contain') {
  const container = await render(<GalleryImage src={src} fit={fit} className="shown" placeholderClassName="box" iconSize={10} />);
  const image = container.querySelector('img')!;
  const before = image.className;
  await finishDecoding();
  return { container, image, before };
}

describe('a picture decoded aside', () => {
  it('is unseen until decoded, then a very large one shows as a copy shrunk to the viewer', async () => {
    const { container, image, before } = await show(HUGE, 'contain');
    expect(before).toBe('shown opacity-0');
    // jsdom's window is 1024 × 768: 90% of its height.
    expect(createImageBitmap).toHaveBeenCalledWith(expect.anything(), 0, 0, 20000, 20000, {
      resizeWidth: 691,
      resizeHeight: 691,
      resizeQuality: 'high',
    });
    // The image element stays in place, unseen, under the copy, which lets clicks through.
    const canvas = container.querySelector('canvas')!;
    expect([image.className, image.getAttribute('src'), canvas.width, canvas.height, canvas.style.width]).toEqual(['shown opacity-0', HUGE, 691, 691, '691px']);
    expect(canvas.className).toContain('pointer-events-none');
    expect(transferred).toHaveBeenCalledTimes(1);
  });

  it('crops a thumbnail to its tile and draws it at the tile size', async () => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 128, height: 128 } as DOMRect);
    const { container } = await show('data:image/png;base64,CC==#8000x4000', 'cover');
    expect(createImageBitmap).toHaveBeenCalledWith(expect.anything(), 2000, 0, 4000, 4000, { resizeWidth: 128, resizeHeight: 128, resizeQuality: 'high' });
    expect(container.querySelector('canvas')!.className).toBe('pointer-events-none absolute inset-0 shown');
    vi.restoreAllMocks();
  });

  it.each([
    ['a small picture', SMALL, false],
    ['one that cannot be decoded aside', HUGE, true],
  ])('%s is shown by the image element itself', async (_, src, fails) => {
    decodeFails = fails;
    const { container, image } = await show(src, 'contain');
    expect([image.className, container.querySelector('canvas')]).toEqual(['shown', null]);
    expect(createImageBitmap).not.toHaveBeenCalled();
  });

  it('shows the quiet box when the image element fails, whatever the decoding says', async () => {
    const container = await render(<GalleryImage src={HUGE} fit="contain" className="shown" placeholderClassName="box" iconSize={10} />);
    await act(async () => void container.querySelector('img')!.dispatchEvent(new Event('error')));
    await finishDecoding();
    expect([container.querySelector('img')!.className, container.querySelector('canvas'), container.querySelector('[data-testid=image-placeholder]') !== null]).toEqual([
      'hidden',
      null,
      true,
    ]);
  });
});
