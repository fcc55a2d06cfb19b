import type { Entity } from '../../store';

export interface DetailPanelProps {
  /** Asks the root to close the panel and open the editor on this record. */
  onEdit: (entity: Entity) => void;
}

/**
 * Slot for the detail panel of the selected record. Always placed in the
 * workspace; renders nothing until the panel itself is built.
 */
export function DetailPanel(_props: DetailPanelProps) {
  return null;
}
