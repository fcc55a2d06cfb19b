import type { Entity } from './types';

/**
 * The records that count as deleted: those whose delete still runs (the panel
 * and the map can each run one) and those deleted since a load or an import
 * last put them in the store. Nothing may write such a record back: the host
 * would hold it again.
 */
export interface Deletions {
  /** Each id with how many of its deletes still run. */
  running: ReadonlyMap<string, number>;
  done: ReadonlySet<string>;
}

export const NO_DELETIONS: Deletions = { running: new Map(), done: new Set() };

export function isDeleted(deletions: Deletions, id: string): boolean {
  return deletions.running.has(id) || deletions.done.has(id);
}

export function deletionStarted(deletions: Deletions, id: string): Deletions {
  const running = new Map(deletions.running);
  running.set(id, (running.get(id) ?? 0) + 1);
  return { ...deletions, running };
}

/** A delete has ended: the record is deleted, or (`deleted` false) the host kept it. */
export function deletionEnded(deletions: Deletions, id: string, deleted: boolean): Deletions {
  const left = (deletions.running.get(id) ?? 0) - 1;
  const running = new Map(deletions.running);
  if (left > 0) running.set(id, left);
  else running.delete(id);
  if (!deleted || deletions.done.has(id)) return { ...deletions, running };
  return { running, done: new Set(deletions.done).add(id) };
}

/**
 * The records a load or an import puts in the store are on the host again, so
 * none of them counts as deleted any more; a record they leave out that was
 * deleted stays deleted. A delete still running keeps its mark.
 */
export function afterRecordsReplaced(deletions: Deletions, entities: readonly Entity[]): Deletions {
  if (deletions.done.size === 0) return deletions;
  const shown = new Set(entities.map((entity) => entity.id));
  const done = [...deletions.done].filter((id) => !shown.has(id));
  return done.length === deletions.done.size ? deletions : { ...deletions, done: new Set(done) };
}

/** After a log-out: what was deleted before no longer matters; running deletes still end. */
export function afterLogout(deletions: Deletions): Deletions {
  return deletions.done.size === 0 ? deletions : { ...deletions, done: new Set() };
}
