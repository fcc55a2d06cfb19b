import type { Entity } from '../../store';

// The store replaces its list on every change, so an index kept per list
// object can never go stale; it is built once however many screens ask.
const indexes = new WeakMap<readonly Entity[], ReadonlyMap<string, Entity>>();
const names = new WeakMap<readonly Entity[], ReadonlyMap<string, string>>();

/** Each id's record; the first of an id wins, as a search from the front would. */
export function recordsById(entities: readonly Entity[]): ReadonlyMap<string, Entity> {
  let index = indexes.get(entities);
  if (!index) {
    const built = new Map<string, Entity>();
    for (const entity of entities) if (!built.has(entity.id)) built.set(entity.id, entity);
    indexes.set(entities, built);
    index = built;
  }
  return index;
}

/** Each id's current name, for mention chips and relationship rows. */
export function namesById(entities: readonly Entity[]): ReadonlyMap<string, string> {
  let lookup = names.get(entities);
  if (!lookup) {
    const built = new Map<string, string>();
    for (const [id, entity] of recordsById(entities)) built.set(id, entity.name);
    names.set(entities, built);
    lookup = built;
  }
  return lookup;
}

const typeLists = new WeakMap<readonly Entity[], ReadonlyMap<unknown, readonly Entity[]>>();
const NONE: readonly Entity[] = [];

/** The records of one type in load order; the same list object until the store's list changes. */
export function recordsOfType(entities: readonly Entity[], type: string): readonly Entity[] {
  let lists = typeLists.get(entities);
  if (!lists) {
    const built = new Map<unknown, Entity[]>();
    for (const entity of entities) {
      const list = built.get(entity.type);
      if (list) list.push(entity);
      else built.set(entity.type, [entity]);
    }
    typeLists.set(entities, built);
    lists = built;
  }
  return lists.get(type) ?? NONE;
}
