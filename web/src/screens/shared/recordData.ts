import type { Entity } from '../../store';

/**
 * One field of a record's `data`, or undefined. Imported records can carry any
 * JSON there (null, a list, a text), and only the object's own keys count.
 */
export function dataField(entity: Pick<Entity, 'data'>, key: string): unknown {
  const data: unknown = entity.data;
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return undefined;
  return Object.hasOwn(data, key) ? (data as Record<string, unknown>)[key] : undefined;
}

/** A text field of `data`, or the empty text when it is missing or not text. */
export function dataText(entity: Pick<Entity, 'data'>, key: string): string {
  const value = dataField(entity, key);
  return typeof value === 'string' ? value : '';
}
