import { describe, expect, it } from 'vitest';
import { coverCrop, fitWithin, worthShrinking } from '../../../src/screens/detail/pictureSize';

describe('picture sizes', () => {
  it.each([
    [{ width: 20000, height: 20000 }, { width: 1080, height: 720 }, { width: 720, height: 720 }],
    [{ width: 6000, height: 4000 }, { width: 1080, height: 720 }, { width: 1080, height: 720 }],
    [{ width: 100000, height: 10 }, { width: 1000, height: 1000 }, { width: 1000, height: 1 }],
    // Never larger than the picture itself.
    [{ width: 300, height: 200 }, { width: 1080, height: 720 }, { width: 300, height: 200 }],
  ])('fits %j within %j as %j', (natural, limit, expected) => {
    expect(fitWithin(natural, limit)).toEqual(expected);
  });

  it.each([
    // A wide picture in a square tile shows its middle, full height.
    [{ width: 4000, height: 2000 }, { width: 256, height: 256 }, { x: 1000, y: 0, width: 2000, height: 2000 }],
    [{ width: 2000, height: 4000 }, { width: 256, height: 256 }, { x: 0, y: 1000, width: 2000, height: 2000 }],
    [{ width: 20000, height: 20000 }, { width: 256, height: 256 }, { x: 0, y: 0, width: 20000, height: 20000 }],
    [{ width: 3000, height: 1000 }, { width: 200, height: 100 }, { x: 500, y: 0, width: 2000, height: 1000 }],
  ])('crops %j to cover %j as %j', (natural, box, expected) => {
    expect(coverCrop(natural, box)).toEqual(expected);
  });

  it.each([
    [{ width: 20000, height: 20000 }, { width: 256, height: 256 }, true],
    [{ width: 600, height: 100 }, { width: 256, height: 256 }, true],
    [{ width: 512, height: 512 }, { width: 256, height: 256 }, false],
    [{ width: 100, height: 100 }, { width: 256, height: 256 }, false],
  ])('shrinks %j drawn at %j first: %s', (natural, drawn, expected) => {
    expect(worthShrinking(natural, drawn)).toBe(expected);
  });
});
