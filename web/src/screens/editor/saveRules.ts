import type { Entity } from '../../store';
import { recordsById } from '../shared/recordIndex';

/** What the page shows when a save asks whether it may still write. */
export interface ShownRecords {
  /** The current universe's id; "" when there is none. */
  currentUniverseId: string;
  entities: readonly Entity[];
}

/**
 * The universe a save writes to: an edited record stays in its own; a new one
 * goes to the universe that was current when its editor opened, whatever is
 * shown when the save runs.
 */
export function savedUniverseId(edited: Entity | null, openedIn: string): string {
  return edited ? edited.universeId : openedIn;
}

/**
 * Whether a save's record has gone, so that nothing more of the save may reach
 * the host or the backend (it would bring the record back). Gone: its delete
 * still waits for the backend, or its universe is shown without it. A record
 * of a universe that is not shown cannot be judged by what is loaded and
 * counts as there.
 */
export function recordGone(record: Pick<Entity, 'id' | 'universeId'>, shown: ShownRecords, beingDeleted: boolean): boolean {
  if (beingDeleted) return true;
  if (record.universeId !== shown.currentUniverseId) return false;
  return !recordsById(shown.entities).has(record.id);
}
