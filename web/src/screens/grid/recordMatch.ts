import type { Entity } from '../../store';
import { recordsOfType } from '../shared/recordIndex';

// Lower-cased copies of the searchable fields, kept per record object. Records
// are replaced (never changed in place) on every edit, so an entry can never go
// stale, and a keystroke does not lower-case thousands of bodies again.
interface Haystack {
  name: string;
  tags: string[];
  body: string;
}

const haystacks = new WeakMap<Entity, Haystack>();

function haystackOf(entity: Entity): Haystack {
  let hay = haystacks.get(entity);
  if (!hay) {
    hay = {
      name: String(entity.name ?? '').toLowerCase(),
      tags: Array.isArray(entity.tags) ? entity.tags.map((tag) => String(tag).toLowerCase()) : [],
      body: String(entity.body ?? '').toLowerCase(),
    };
    haystacks.set(entity, hay);
  }
  return hay;
}

/**
 * Whether a record belongs in the grid of `type` for the search text `query`.
 * Lower-casing is the language-independent Unicode mapping; the query is not
 * trimmed, and the body is searched raw, mention tokens included.
 */
export function recordMatches(entity: Entity, type: string, query: string): boolean {
  return matchesLowered(entity, type, query.toLowerCase());
}

function matchesLowered(entity: Entity, type: string, needle: string): boolean {
  return entity.type === type && holds(entity, needle);
}

function holds(entity: Entity, needle: string): boolean {
  if (needle === '') return true;
  const hay = haystackOf(entity);
  return hay.name.includes(needle) || hay.tags.some((tag) => tag.includes(needle)) || hay.body.includes(needle);
}

// The last search in each type's list: typing on narrows its result instead
// of searching the whole type again.
const lastSearch = new WeakMap<readonly Entity[], { needle: string; shown: readonly Entity[] }>();

/** The records of one type that match the query, in the order of `entities`. */
export function matchingRecords(entities: readonly Entity[], type: string, query: string): readonly Entity[] {
  const records = recordsOfType(entities, type);
  const needle = query.toLowerCase();
  if (needle === '') return records;
  const last = lastSearch.get(records);
  // A record holding the longer text also holds every piece of it.
  const from = last && needle.includes(last.needle) ? last.shown : records;
  const shown = last && last.needle === needle ? last.shown : from.filter((entity) => holds(entity, needle));
  lastSearch.set(records, { needle, shown });
  return shown;
}

// Slices of the warm-up below stay short, so that a keystroke landing in one waits little.
const WARM_SLICE_MS = 4;

/**
 * Builds the lower-cased copies of the records ahead of the first search, a
 * short slice at a time; returns a function that stops it.
 */
export function prepareSearch(entities: readonly Entity[]): () => void {
  let index = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const step = () => {
    const until = performance.now() + WARM_SLICE_MS;
    while (index < entities.length && performance.now() < until) haystackOf(entities[index++]!);
    timer = index < entities.length ? setTimeout(step, 16) : undefined;
  };
  timer = setTimeout(step, 16);
  return () => clearTimeout(timer);
}
