import { translations } from './translations';

const hasOwn = (object: object, key: string): boolean => Object.prototype.hasOwnProperty.call(object, key);

function ownText(table: Readonly<Record<string, string>>, key: string): string | null {
  if (!hasOwn(table, key)) return null;
  const text = table[key];
  return typeof text === 'string' && text !== '' ? text : null;
}

function tableFor(lang: string): Readonly<Record<string, string>> | null {
  return hasOwn(translations, lang) ? (translations as Readonly<Record<string, Readonly<Record<string, string>>>>)[lang]! : null;
}

/**
 * The text of `key` in `lang`, else the Turkish text, else the key itself.
 * Only the tables' own entries count, so names such as "__proto__" or
 * "constructor" never reach built-in properties.
 */
export function translateKey(key: string, lang: string): string {
  const table = tableFor(lang);
  return (table && ownText(table, key)) ?? ownText(translations.tr, key) ?? key;
}
