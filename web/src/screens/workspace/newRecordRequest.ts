import type { Entity } from '../../store';
import { isEntityType } from '../../texts';

/**
 * The blank record the top bar puts into `selectedEntity` to ask the root for
 * the editor: an empty id, of the active type (a "character" from the map).
 */
export function newRecordRequest(activeView: string): Entity {
  const type = isEntityType(activeView) ? activeView : 'character';
  return {
    id: '',
    universeId: '',
    type,
    name: '',
    data: {},
    body: '',
    tags: [],
    imagePaths: [],
    createdAt: '',
    updatedAt: '',
  };
}
