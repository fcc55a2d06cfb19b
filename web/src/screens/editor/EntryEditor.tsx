import type { Entity } from '../../store';

export interface EntryEditorProps {
  onClose: () => void;
  /** The record to edit; null for a new record of the type that `selectedEntity` carries. */
  editEntity: Entity | null;
}

/** Slot for the record editor. Renders nothing until the editor itself is built. */
export function EntryEditor(_props: EntryEditorProps) {
  return null;
}
