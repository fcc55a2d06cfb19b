// The web view names a file's type by its extension only; a name without one
// gets no type. Such a file is an image when its first bytes say so.

/** How many leading bytes `sniffImageType` looks at. */
export const SNIFF_LENGTH = 64;

const startsWith = (bytes: Uint8Array, signature: readonly number[], at = 0): boolean =>
  signature.every((byte, i) => bytes[at + i] === byte);

const ascii = (text: string): number[] => [...text].map((char) => char.charCodeAt(0));

const readUint32 = (bytes: Uint8Array, at: number, littleEndian: boolean): number =>
  bytes.length < at + 4 ? -1 : new DataView(bytes.buffer, bytes.byteOffset + at, 4).getUint32(0, littleEndian);

// Sizes of the header that follows a BMP's 14-byte file header, one per version.
const BMP_INFO_SIZES = new Set([12, 16, 40, 52, 56, 64, 108, 124]);

const AVIF_BRANDS = new Set(['avif', 'avis']);
const HEIC_BRANDS = new Set(['heic', 'heix', 'heim', 'heis', 'hevc', 'hevx']);
const HEIF_BRANDS = new Set(['mif1', 'msf1']);

// An ISO media file starts with its "ftyp" box: size, "ftyp", the major brand,
// a version, then compatible brands up to the box's end.
function isoImageType(bytes: Uint8Array): string | null {
  if (!startsWith(bytes, ascii('ftyp'), 4)) return null;
  const boxEnd = Math.min(readUint32(bytes, 0, false), bytes.length);
  const brands: string[] = [];
  for (let at = 8; at + 4 <= boxEnd; at += at === 8 ? 8 : 4) {
    brands.push(String.fromCharCode(...bytes.subarray(at, at + 4)));
  }
  if (brands.some((brand) => AVIF_BRANDS.has(brand))) return 'image/avif';
  if (brands.some((brand) => HEIC_BRANDS.has(brand))) return 'image/heic';
  if (brands.some((brand) => HEIF_BRANDS.has(brand))) return 'image/heif';
  return null;
}

/**
 * The image type that a file's first bytes show: PNG, JPEG, GIF, WebP,
 * AVIF/HEIF, BMP or TIFF; null for anything else.
 */
export function sniffImageType(bytes: Uint8Array): string | null {
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'image/png';
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (startsWith(bytes, ascii('GIF87a')) || startsWith(bytes, ascii('GIF89a'))) return 'image/gif';
  if (startsWith(bytes, ascii('RIFF')) && startsWith(bytes, ascii('WEBP'), 8)) return 'image/webp';
  if (startsWith(bytes, ascii('BM')) && BMP_INFO_SIZES.has(readUint32(bytes, 14, true))) return 'image/bmp';
  // Classic TIFF (42) and BigTIFF (43), in either byte order.
  if (startsWith(bytes, [0x49, 0x49, 0x2a, 0x00]) || startsWith(bytes, [0x4d, 0x4d, 0x00, 0x2a])) return 'image/tiff';
  if (startsWith(bytes, [0x49, 0x49, 0x2b, 0x00]) || startsWith(bytes, [0x4d, 0x4d, 0x00, 0x2b])) return 'image/tiff';
  return isoImageType(bytes);
}

/**
 * The type an upload is sent with: the file's own when the web view gave it an
 * image type, the type its bytes show when the web view gave it none, and
 * otherwise null (not an image).
 */
export async function uploadImageType(file: Blob): Promise<string | null> {
  if (file.type.startsWith('image/')) return file.type;
  if (file.type !== '') return null;
  const head = new Uint8Array(await file.slice(0, SNIFF_LENGTH).arrayBuffer());
  return sniffImageType(head);
}
