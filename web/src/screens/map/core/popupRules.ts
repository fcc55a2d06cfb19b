import type { Entity, Link, Universe } from '../../../store';
import { recordsById } from '../../shared/recordIndex';

/** What the map shows, as the store holds it. */
export interface ShownData {
  currentUniverse: Universe | null;
  entities: readonly Entity[];
  links: readonly Link[];
}

const universeOf = (data: ShownData) => (data.currentUniverse ? data.currentUniverse.id : null);

/**
 * Whether the map's pop-ups (context menu, relation picker, edge tooltip)
 * must close after the store went from `before` to `after`: the records or
 * links were replaced by anything but the map's own writes (an import, a
 * delete elsewhere, a reload, a sign-out), or another universe is shown. The
 * store replaces a list whenever it changes it, so identity tells a change.
 */
export function popupsMustClose(before: ShownData, after: ShownData, byMap: boolean): boolean {
  if (universeOf(before) !== universeOf(after)) return true;
  if (byMap) return false;
  return before.entities !== after.entities || before.links !== after.links;
}

/**
 * The records with these ids as the store holds them now, when the universe
 * the pop-up was opened in is still shown and every one of them is still
 * among its loaded records; else null: the pop-up's action must write nothing.
 */
export function recordsStillShown(ids: readonly string[], openedIn: string | null, now: ShownData): Entity[] | null {
  if (universeOf(now) !== openedIn) return null;
  const loaded = recordsById(now.entities);
  const records: Entity[] = [];
  for (const id of ids) {
    const record = loaded.get(id);
    if (!record) return null;
    records.push(record);
  }
  return records;
}

/** Whether a link of the pair is still held and both of its ends are still shown: a sever of it acts on what is seen. */
export function linkStillShown(sourceId: string, targetId: string, openedIn: string | null, now: ShownData): boolean {
  if (!recordsStillShown([sourceId, targetId], openedIn, now)) return false;
  return now.links.some((link) => link.sourceId === sourceId && link.targetId === targetId);
}
