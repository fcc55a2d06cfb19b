import type { Entity } from '../../store';

/**
 * The universe a save writes to: an edited record stays in its own; a new one
 * goes to the universe that was current when its editor opened, whatever is
 * shown when the save runs.
 */
export function savedUniverseId(edited: Entity | null, openedIn: string): string {
  return edited ? edited.universeId : openedIn;
}
