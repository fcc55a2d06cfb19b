import { describe, expect, it } from 'vitest';
import { SNIFF_LENGTH, sniffImageType, uploadImageType } from '../src/cloud/imageType';

const hex = (text: string) => new Uint8Array(text.split(' ').filter(Boolean).map((byte) => parseInt(byte, 16)));
const text = (value: string) => new TextEncoder().encode(value);

// The first bytes of files that libvips wrote (4×4 pixels each).
const HEADS = {
  png: '89 50 4e 47 0d 0a 1a 0a 00 00 00 0d 49 48 44 52 00 00 00 04 00 00 00 04 08 02 00 00 00 26 93 09',
  jpeg: 'ff d8 ff e1 00 bc 45 78 69 66 00 00 49 49 2a 00 08 00 00 00 06 00 12 01 03 00 01 00 00 00 01 00',
  gif: '47 49 46 38 39 61 04 00 04 00 80 00 00 47 70 4c 00 00 00 21 ff 0b 4e 45 54 53 43 41 50 45 32 2e',
  webp: '52 49 46 46 f8 00 00 00 57 45 42 50 56 50 38 58 0a 00 00 00 08 00 00 00 03 00 00 03 00 00 56 50',
  tiff: '49 49 2a 00 38 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00',
  bmp: '42 4d ba 00 00 00 00 00 00 00 8a 00 00 00 7c 00 00 00 04 00 00 00 04 00 00 00 01 00 18 00 00 00',
  avif: '00 00 00 1c 66 74 79 70 61 76 69 66 00 00 00 00 61 76 69 66 6d 69 66 31 6d 69 61 66 00 00 01 2b',
  heic: '00 00 00 1c 66 74 79 70 68 65 69 63 00 00 00 00 6d 69 66 31 68 65 69 63 6d 69 61 66 00 00 01 e4',
};

describe('sniffImageType', () => {
  it.each([
    ['PNG', HEADS.png, 'image/png'],
    ['JPEG', HEADS.jpeg, 'image/jpeg'],
    ['GIF', HEADS.gif, 'image/gif'],
    ['GIF87a', '47 49 46 38 37 61 01 00', 'image/gif'],
    ['WebP', HEADS.webp, 'image/webp'],
    ['TIFF, little-endian', HEADS.tiff, 'image/tiff'],
    ['TIFF, big-endian', '4d 4d 00 2a 00 00 00 08', 'image/tiff'],
    ['BigTIFF', '49 49 2b 00 08 00 00 00', 'image/tiff'],
    ['BMP (version 5 header)', HEADS.bmp, 'image/bmp'],
    ['BMP (version 3 header)', '42 4d 46 00 00 00 00 00 00 00 36 00 00 00 28 00 00 00', 'image/bmp'],
    ['AVIF', HEADS.avif, 'image/avif'],
    ['HEIC', HEADS.heic, 'image/heic'],
    ['HEIF named only by a compatible brand', '00 00 00 14 66 74 79 70 6d 69 66 31 00 00 00 00 6d 69 66 31', 'image/heif'],
    ['AVIF named only by a compatible brand', '00 00 00 18 66 74 79 70 6d 69 66 31 00 00 00 00 6d 69 66 31 61 76 69 66', 'image/avif'],
  ])('%s', (_name, head, type) => {
    expect(sniffImageType(hex(head))).toBe(type);
  });

  it.each([
    ['nothing', new Uint8Array()],
    ['text', text('hello, world')],
    ['markup', text('<svg xmlns="http://www.w3.org/2000/svg"/>')],
    ['text that starts like a BMP', text('BM notes: the tenth of March, a long list')],
    ['a PNG signature cut short', hex('89 50 4e 47 0d 0a 1a')],
    ['a RIFF file that is not WebP (WAVE)', text('RIFF\u0024\u0000\u0000\u0000WAVEfmt ')],
    ['an MP4 video', hex('00 00 00 18 66 74 79 70 6d 70 34 32 00 00 00 00 69 73 6f 6d 6d 70 34 32')],
    ['a brand outside the box is not read', hex('00 00 00 10 66 74 79 70 6d 70 34 32 00 00 00 00 61 76 69 66')],
    ['a PDF', text('%PDF-1.7\n')],
  ])('%s is no image', (_name, bytes) => {
    expect(sniffImageType(bytes)).toBeNull();
  });
});

describe('uploadImageType', () => {
  it.each([
    ['a typed image keeps its type, whatever its bytes', new File(['x'], 'a.png', { type: 'image/png' }), 'image/png'],
    ['no type and PNG bytes', new File([hex(HEADS.png)], 'kroki'), 'image/png'],
    ['no type and AVIF bytes', new File([hex(HEADS.avif)], 'portrait'), 'image/avif'],
    ['no type and text', new File(['just words'], 'README'), null],
    ['a type that is not an image, even with PNG bytes', new File([hex(HEADS.png)], 'a.txt', { type: 'text/plain' }), null],
  ])('%s', async (_name, file, type) => {
    expect(await uploadImageType(file)).toBe(type);
  });

  it('reads only the first bytes of a large file', async () => {
    const big = new File([hex(HEADS.jpeg), new Uint8Array(8 * 1024 * 1024)], 'scan');
    const slices: number[] = [];
    const slice = big.slice.bind(big);
    big.slice = (start?: number, end?: number) => {
      slices.push((end ?? big.size) - (start ?? 0));
      return slice(start, end);
    };
    expect(await uploadImageType(big)).toBe('image/jpeg');
    expect(slices).toEqual([SNIFF_LENGTH]);
  });
});
