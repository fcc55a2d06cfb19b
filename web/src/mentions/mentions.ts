import type { Entity } from '../store';

/**
 * A mention token is "[[" + record id + "|" + the record's name when written
 * + "]]". The id part only admits lower-case UUID characters, so nothing but
 * those can ever reach an attribute or a lookup.
 */
export const MENTION_PATTERN = /\[\[([a-f0-9-]+)\|([^\]]+)\]\]/g;

export interface ParsedMention {
  entityId: string;
  displayName: string;
}

/** Every token of the text, in order, repeats included. */
export function parseMentions(text: string): ParsedMention[] {
  const found: ParsedMention[] = [];
  for (const match of text.matchAll(MENTION_PATTERN)) {
    found.push({ entityId: match[1]!, displayName: match[2]! });
  }
  return found;
}

/** The ids the text's tokens name, in order, repeats included. */
export function mentionTargetIds(text: string): string[] {
  return parseMentions(text).map((mention) => mention.entityId);
}

/**
 * The token for a record. "]" is dropped from the name: a name holding one
 * would make a token that never matches, so it would give no chip and no link.
 */
export function mentionToken(id: string, name: string): string {
  return `[[${id}|${name.replaceAll(']', '')}]]`;
}

/**
 * Replaces the "@" query that ends at `caret` (a UTF-16 index, as a text field
 * reports it) with the record's token. Without an "@" before the caret the
 * text comes back unchanged.
 */
export function insertMention(text: string, id: string, name: string, caret: number): string {
  const before = text.slice(0, caret);
  const after = text.slice(caret);
  const at = before.lastIndexOf('@');
  if (at === -1) return text;
  return before.slice(0, at) + mentionToken(id, name) + after;
}

export interface Backlink {
  id: string;
  name: string;
}

/** The records (other than the record itself) whose body mentions `id`, once each, in order. */
export function findBacklinks(records: readonly Entity[], id: string): Backlink[] {
  const result: Backlink[] = [];
  // Every token naming the id holds this text, so bodies without it are passed over unparsed.
  const marker = `[[${id}|`;
  for (const record of records) {
    if (record.id === id || typeof record.body !== 'string' || !record.body.includes(marker)) continue;
    if (parseMentions(record.body).some((mention) => mention.entityId === id)) {
      result.push({ id: record.id, name: record.name });
    }
  }
  return result;
}

export type MentionSegment = { kind: 'text'; text: string } | { kind: 'chip'; entityId: string; name: string };

/**
 * A body as literal text runs and chips. A chip shows the record's current
 * name from `names`, or the name stored in its token when the record is gone.
 */
export function mentionSegments(body: string, names: ReadonlyMap<string, string>): MentionSegment[] {
  const segments: MentionSegment[] = [];
  let last = 0;
  for (const match of body.matchAll(MENTION_PATTERN)) {
    const start = match.index;
    if (start > last) segments.push({ kind: 'text', text: body.slice(last, start) });
    const entityId = match[1]!;
    segments.push({ kind: 'chip', entityId, name: names.get(entityId) ?? match[2]! });
    last = start + match[0].length;
  }
  if (last < body.length) segments.push({ kind: 'text', text: body.slice(last) });
  return segments;
}

/** The longest query the completion list follows: "@" at most this many characters before the caret. */
const QUERY_WINDOW = 30;

export interface MentionQuery {
  query: string;
  caret: number;
}

/**
 * The "@" query the caret ends, when the completion list should be open:
 * 1 to 29 characters after the last "@" before the caret, none of them a
 * space or a line break, and no "[[" among them. Otherwise null.
 */
export function mentionQueryAt(text: string, caret: number): MentionQuery | null {
  const before = text.slice(0, caret);
  const at = before.lastIndexOf('@');
  if (at === -1 || at < caret - QUERY_WINDOW) return null;
  const query = before.slice(at + 1);
  if (query === '' || /[ \n\r]/.test(query) || query.includes('[[')) return null;
  return { query, caret };
}
