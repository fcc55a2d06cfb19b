import type { Entity, Lang } from '../../store';
import { aliasLine } from './cardView';

// A card's height in a column of a given width: measured once the card has
// been drawn at that width and in that language, estimated from its texts
// before. Kept per record object, so the figures survive a search or a type
// switch that puts the card into another row, and an edited record (a new
// object) is measured afresh.

interface Measured {
  width: number;
  lang: Lang;
  height: number;
}

const measured = new WeakMap<Entity, Measured>();
const estimated = new WeakMap<Entity, Measured>();

// The card's fixed parts, as RecordCard lays them out: borders (2), the
// perforated strip (9), padding (12 above, 16 below), the type label
// (9.5 px at line height 1.5), the gaps around name and alias line (4 + 4)
// and the space below the alias line (12).
const FIXED = 2 + 9 + 12 + 16 + 14.25 + 4 + 4 + 12;
const NAME_LINE = 23.75; // 19 px, leading-tight
/** A card shows at most this many lines of the name and of the alias line. */
export const NAME_MAX_LINES = 3;
export const ALIAS_MAX_LINES = 2;
const ALIAS_LINE = 18.75; // 12.5 px at line height 1.5
const TAG_ROW = 19; // 10 px mono at 1.5, 1 px padding and border above and below
const TAG_GAP = 6;
const SIDE = 2 + 36; // borders and the 18 px padding at each side

// Average advances of the faces in use (fallback faces included), in em.
const NAME_ADVANCE = 0.56 * 19;
const ALIAS_ADVANCE = 0.5 * 12.5;
const MONO_ADVANCE = 0.6 * 10;

/** Lines that greedy word wrapping makes of `text` at `advance` px a character. */
export function wrappedLines(text: string, width: number, advance: number): number {
  if (text === '') return 0;
  const perLine = Math.max(1, Math.floor(width / advance));
  if (text.length <= perLine) return 1;
  let lines = 1;
  let used = 0;
  let start = 0;
  // Word by word (split at blanks), without building the words.
  for (let index = 0; index <= text.length; index += 1) {
    if (index < text.length && text.charCodeAt(index) > 32) continue;
    const length = index - start;
    start = index + 1;
    if (length === 0) continue;
    const needed = used === 0 ? length : used + 1 + length;
    if (needed <= perLine) {
      used = needed;
      continue;
    }
    // A word longer than a line breaks anywhere (the name breaks words).
    if (used > 0) lines += 1;
    lines += Math.floor((length - 1) / perLine);
    used = length % perLine || perLine;
  }
  return lines;
}

function tagRows(tags: readonly string[], width: number): number {
  if (tags.length === 0) return 0;
  let rows = 1;
  let used = 0;
  for (const tag of tags) {
    const chip = Math.min(width, String(tag).length * MONO_ADVANCE + 18);
    if (used > 0 && used + TAG_GAP + chip > width) {
      rows += 1;
      used = chip;
    } else {
      used += (used > 0 ? TAG_GAP : 0) + chip;
    }
  }
  return rows;
}

/** A guess at a card's height before it has been drawn. */
export function estimateCardHeight(entity: Entity, columnWidth: number, lang: Lang): number {
  const inner = Math.max(1, columnWidth - SIDE);
  const name = Math.min(NAME_MAX_LINES, Math.max(1, wrappedLines(String(entity.name ?? ''), inner, NAME_ADVANCE)));
  const alias = Math.min(ALIAS_MAX_LINES, wrappedLines(aliasLine(entity, lang), inner, ALIAS_ADVANCE));
  const tags = Array.isArray(entity.tags) ? tagRows(entity.tags, inner) : 0;
  const tagBlock = tags === 0 ? 0 : tags * TAG_ROW + (tags - 1) * TAG_GAP;
  return FIXED + name * NAME_LINE + alias * ALIAS_LINE + tagBlock;
}

function fits(entry: Measured | undefined, width: number, lang: Lang): entry is Measured {
  return entry !== undefined && entry.lang === lang && Math.abs(entry.width - width) < 0.5;
}

/** The measured height when there is one for this width and language, else the estimate. */
export function cardHeight(entity: Entity, columnWidth: number, lang: Lang): number {
  const known = measured.get(entity);
  if (fits(known, columnWidth, lang)) return known.height;
  const guess = estimated.get(entity);
  if (fits(guess, columnWidth, lang)) return guess.height;
  const height = estimateCardHeight(entity, columnWidth, lang);
  estimated.set(entity, { width: columnWidth, lang, height });
  return height;
}

/** Notes a drawn card's height; true when it differs from what was assumed. */
export function noteCardHeight(entity: Entity, columnWidth: number, lang: Lang, height: number): boolean {
  const before = cardHeight(entity, columnWidth, lang);
  measured.set(entity, { width: columnWidth, lang, height });
  return Math.abs(before - height) >= 0.5;
}
