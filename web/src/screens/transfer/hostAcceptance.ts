// What the host takes from an import's writes unchanged. Its parser refuses a
// command's arguments nested deeper than 128 arrays/objects, and text holding
// half of a surrogate pair (JSON.stringify sends it as a lone \uD8xx escape).

const HOST_MAX_DEPTH = 128;

/** `data` travels two levels down in `upsert_entity`'s arguments: {"entity":{"data":…}}. */
export const MAX_DATA_DEPTH = HOST_MAX_DEPTH - 2;

// String.prototype.isWellFormed (ES2024, which the web view has): false for
// text holding a high surrogate not followed by a low one, or a low one not
// after a high one. Native, it reads an import of megabytes several times
// faster than a regular expression.
const wellFormed = (String.prototype as unknown as { isWellFormed: (this: string) => boolean }).isWellFormed;

export function isHostText(text: string): boolean {
  return wellFormed.call(text);
}

/**
 * True when the JSON value is nested at most `maxDepth` arrays/objects deep and
 * every text in it, object keys included, is one the host reads. Stops
 * descending past the limit, so a pathological value costs no deep recursion.
 */
export function isHostJson(value: unknown, maxDepth: number): boolean {
  if (typeof value === 'string') return isHostText(value);
  if (typeof value !== 'object' || value === null) return true;
  if (maxDepth < 1) return false;
  if (Array.isArray(value)) return value.every((item) => isHostJson(item, maxDepth - 1));
  return Object.entries(value).every(([key, item]) => isHostText(key) && isHostJson(item, maxDepth - 1));
}
