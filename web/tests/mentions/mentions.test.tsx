// @vitest-environment jsdom
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import {
  findBacklinks,
  insertMention,
  mentionQueryAt,
  mentionSegments,
  mentionTargetIds,
  parseMentions,
  renderMentions,
} from '../../src/mentions';
import type { Entity } from '../../src/store';

const A = 'aaaaaaaa-0000-4000-8000-000000000001';
const B = 'bbbbbbbb-0000-4000-8000-000000000002';

function record(id: string, body: string | null, name = id): Entity {
  return { id, universeId: 'u', type: 'character', name, data: {}, body: body as string, tags: [], imagePaths: [], createdAt: '', updatedAt: '' };
}

describe('parsing tokens', () => {
  it.each([
    ['no tokens', 'plain text @nobody [[x]]', []],
    ['one token', `met [[${A}|Ayla]] today`, [[A, 'Ayla']]],
    ['repeats stay, in order', `[[${B}|Bo]] and [[${A}|Ayla]] and [[${B}|Bo]]`, [[B, 'Bo'], [A, 'Ayla'], [B, 'Bo']]],
    ['adjacent tokens', `[[${A}|a]][[${B}|b]]`, [[A, 'a'], [B, 'b']]],
    ['"|", "[" and line breaks belong to the name', `[[${A}|a|b[c\nd]]`, [[A, 'a|b[c\nd']]],
    ['"]" in the name is no token', `[[${A}|a]b]]`, []],
    ['upper-case id is no token', `[[${A.toUpperCase()}|Ayla]]`, []],
    ['other characters in the id are no token', '[[../x|Ayla]] [[a"b|c]]', []],
    ['empty name is no token', `[[${A}|]]`, []],
  ])('%s', (_, text, expected) => {
    expect(parseMentions(text).map((m) => [m.entityId, m.displayName])).toEqual(expected);
    expect(mentionTargetIds(text)).toEqual(expected.map(([id]) => id));
  });
});

describe('insertMention', () => {
  it.each([
    ['replaces "@" and the query before the caret', 'hi @ay there', 6, `hi [[${A}|Ayla]] there`],
    ['uses the last "@" before the caret', 'a@b @ay', 7, `a@b [[${A}|Ayla]]`],
    ['ignores an "@" after the caret', 'hi @x', 2, 'hi @x'],
    ['no "@" leaves the text unchanged', 'hello', 5, 'hello'],
    ['caret counts UTF-16 units', '😀 @ay!', 6, `😀 [[${A}|Ayla]]!`],
  ])('%s', (_, text, caret, expected) => {
    expect(insertMention(text, A, 'Ayla', caret)).toBe(expected);
  });

  it('drops "]" from the name so the token still matches', () => {
    const text = insertMention('@x', A, 'Ka]]e]', 2);
    expect(text).toBe(`[[${A}|Kae]]`);
    expect(mentionTargetIds(text)).toEqual([A]);
    expect(parseMentions(insertMention('@x', A, 'a|b', 2))).toEqual([{ entityId: A, displayName: 'a|b' }]);
  });
});

describe('completion window', () => {
  const letters = (n: number) => 'x'.repeat(n);
  it.each([
    ['"@" alone', '@', null],
    ['one character', '@a', 'a'],
    ['29 characters', `@${letters(29)}`, letters(29)],
    ['30 characters', `@${letters(30)}`, null],
    ['a space', '@ab cd', null],
    ['a line break', '@ab\ncd', null],
    ['"[["', '@ab[[c', null],
    ['a single "["', '@ab[c', 'ab[c'],
    ['no "@"', 'abc', null],
    ['the last "@" counts', '@ab @cd', 'cd'],
  ])('%s', (_, text, query) => {
    const found = mentionQueryAt(text, text.length);
    expect(found?.query ?? null).toBe(query);
    if (found) expect(found.caret).toBe(text.length);
  });

  it('looks only at the text before a caret in the middle', () => {
    expect(mentionQueryAt('say @ay and more', 7)).toEqual({ query: 'ay', caret: 7 });
    expect(mentionQueryAt('say @ay and more', 4)).toBeNull();
  });
});

describe('findBacklinks', () => {
  it('lists each mentioning record once, in order, never the record itself', () => {
    const records = [
      record(A, `me [[${A}|self]] and [[${B}|b]]`),
      record('c', `[[${B}|b]] [[${B}|b]]`),
      record('d', null),
      record('e', `[[${B.toUpperCase()}|b]]`),
      record(B, `[[${B}|self]]`),
    ];
    expect(findBacklinks(records, B)).toEqual([
      { id: A, name: A },
      { id: 'c', name: 'c' },
    ]);
    expect(findBacklinks(records, A)).toEqual([]);
  });
});

describe('display form', () => {
  it('shows the current name, else the stored one', () => {
    const names = new Map([[A, 'Ayla Renamed']]);
    expect(mentionSegments(`x [[${A}|Ayla]] y [[${B}|Gone]]`, names)).toEqual([
      { kind: 'text', text: 'x ' },
      { kind: 'chip', entityId: A, name: 'Ayla Renamed' },
      { kind: 'text', text: ' y ' },
      { kind: 'chip', entityId: B, name: 'Gone' },
    ]);
    expect(mentionSegments('', names)).toEqual([]);
  });

  it('never reads the body or a name as markup', () => {
    const body = `<script>alert(1)</script> & "q" [[${A}|<img src=x onerror=alert(2)>]]`;
    const html = renderToStaticMarkup(<p>{renderMentions(body, new Map())}</p>);
    expect(html).toBe(
      '<p>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot; ' +
        `<span class="link-chip" data-entity-id="${A}">@<bdi>&lt;img src=x onerror=alert(2)&gt;</bdi></span></p>`,
    );
  });
});
