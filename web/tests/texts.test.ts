import { describe, expect, it } from 'vitest';
import {
  ENTITY_COLORS,
  ENTITY_DOT_CLASSES,
  ENTITY_TYPES,
  RELATION_COLORS,
  RELATION_TYPES,
  characterStatusColor,
  entityTypeLabel,
  relationLabel,
  translateKey,
  translations,
} from '../src/texts';

const GROUPS = ['app', 'auth', 'sidebar', 'topbar', 'entry', 'detail', 'graph', 'sync', 'entity', 'rel'];

describe('translations', () => {
  it('has both tables with the same 130 keys in the same order, grouped in order', () => {
    const tr = Object.keys(translations.tr);
    const en = Object.keys(translations.en);
    expect(Object.keys(translations)).toEqual(['tr', 'en']);
    expect(tr).toHaveLength(130);
    expect(en).toEqual(tr);
    const groupsInOrder = [...new Set(tr.map((key) => key.split('.')[0]))];
    expect(groupsInOrder).toEqual(GROUPS);
    for (const key of tr) expect(key).toMatch(/^[a-z]+\.[a-z][A-Za-z]*$/);
  });

  it('holds no empty text and no placeholder', () => {
    for (const lang of ['tr', 'en'] as const) {
      for (const text of Object.values(translations[lang])) {
        expect(text).not.toBe('');
        expect(text).not.toMatch(/\{\w*\}|%s/);
      }
    }
  });

  it.each([
    ['sidebar.newUniverse', '\uFF0B Yeni Evren', '\uFF0B New Universe'],
    ['topbar.search', 'Kay\u0131t ara... (\u2318K)', 'Search records... (\u2318K)'],
    ['detail.alive', '\u25CF Hayatta', '\u25CF Alive'],
    ['detail.dead', '\u25CF \u00D6l\u00FC', '\u25CF Dead'],
    ['detail.unknown', '\u25CF Bilinmiyor', '\u25CF Unknown'],
    ['sync.synced', 'Senkronize edildi \u2713', 'Synced \u2713'],
    ['graph.linkMode', '\u{1F534} Ba\u011Flant\u0131 Modu', '\u{1F534} Link Mode'],
    ['graph.addLink', '\u{1F9F6} Ba\u011Flant\u0131 Ekle', '\u{1F9F6} Add Link'],
    ['auth.switchToRegister', 'Hesab\u0131n yok mu? Kay\u0131t ol', "Don't have an account? Sign up"],
    ['entry.aliases', 'Nam-\u0131 Di\u011Fer (virg\u00FClle ay\u0131r)', 'Aliases (comma-separated)'],
  ])('%s holds its exact characters', (key, tr, en) => {
    expect(translateKey(key, 'tr')).toBe(tr);
    expect(translateKey(key, 'en')).toBe(en);
  });
});

describe('translateKey', () => {
  it.each([
    ['sidebar.export', 'en', 'Export'],
    ['sidebar.export', 'tr', 'Dışa Aktar'],
    ['sidebar.export', 'de', 'Dışa Aktar'],
    ['no.suchKey', 'en', 'no.suchKey'],
    ['', 'en', ''],
    // Only the tables' own entries count.
    ['sidebar.export', '__proto__', 'Dışa Aktar'],
    ['sidebar.export', 'constructor', 'Dışa Aktar'],
    ['sidebar.export', 'hasOwnProperty', 'Dışa Aktar'],
    ['__proto__', 'en', '__proto__'],
    ['constructor', 'tr', 'constructor'],
    ['toString', 'en', 'toString'],
  ])('(%j, %j) gives %j', (key, lang, expected) => {
    expect(translateKey(key, lang)).toBe(expected);
  });
});

describe('type tables', () => {
  it('labels types through the dictionary, unknown types by their key', () => {
    expect(ENTITY_TYPES.map((t) => entityTypeLabel(t, 'tr'))).toEqual([
      'Karakter', 'Fraksiyon', 'Lore', 'Aile', 'Konum', 'Eşya', 'Olay', 'Organizasyon',
    ]);
    expect(ENTITY_TYPES.map((t) => entityTypeLabel(t, 'en'))).toEqual([
      'Character', 'Faction', 'Lore', 'Family', 'Location', 'Item', 'Event', 'Organization',
    ]);
    expect(RELATION_TYPES.map((t) => relationLabel(t, 'tr'))).toEqual([
      'Ebeveyn', 'Çocuk', 'Kardeş', 'Eş', 'Müttefik', 'Düşman', 'Mentor', 'Rakip', 'Üye', 'Lider', 'Özel',
    ]);
    expect(relationLabel('custom', 'en')).toBe('Custom');
    expect(entityTypeLabel('dragon', 'en')).toBe('entity.dragon');
    expect(entityTypeLabel('dragon', 'tr')).toBe('entity.dragon');
    expect(relationLabel('nemesis', 'en')).toBe('rel.nemesis');
  });

  it('gives every type a colour and a dot class of that colour', () => {
    expect(Object.keys(ENTITY_COLORS)).toEqual([...ENTITY_TYPES]);
    expect(Object.keys(RELATION_COLORS)).toEqual([...RELATION_TYPES]);
    for (const type of ENTITY_TYPES) expect(ENTITY_DOT_CLASSES[type]).toBe(`bg-[${ENTITY_COLORS[type]}]`);
    expect(ENTITY_COLORS.character).toBe('var(--ink)');
    expect(RELATION_COLORS.enemy).toBe('#c44a4a');
  });

  it.each([
    ['alive', '#4c6b3f'],
    ['dead', 'var(--ink-soft)'],
    ['unknown', 'var(--brass)'],
    [undefined, 'var(--brass)'],
    ['zombie', 'var(--brass)'],
    ['toString', 'var(--brass)'],
  ])('character status %j is coloured %s', (status, colour) => {
    expect(characterStatusColor(status)).toBe(colour);
  });
});
