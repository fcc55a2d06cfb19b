import { useEffect, useRef, useState } from 'react';
import type { Entity, Link } from '../../store';
import { recordsById } from '../shared/recordIndex';
import { mergeRows, rowsFromLinks, type RelationshipRow } from './relationshipRows';

const rowsOf = (editedId: string | null, links: readonly Link[], entities: readonly Entity[]) =>
  editedId === null ? [] : rowsFromLinks(editedId, links, entities);

/**
 * The editor's relationship rows: built from the store when it opens, and
 * merged with the store's rows whenever records or links change while it is
 * open, so that what the user added, removed or changed stays.
 */
export function useRelationshipRows(editedId: string | null, links: readonly Link[], entities: readonly Entity[]) {
  const [opening] = useState(() => ({ links, entities, rows: rowsOf(editedId, links, entities) }));
  const source = useRef(opening);
  const [rows, setRows] = useState<RelationshipRow[]>(opening.rows);

  useEffect(() => {
    const last = source.current;
    if (last.links === links && last.entities === entities) return;
    const fresh = rowsOf(editedId, links, entities);
    source.current = { links, entities, rows: fresh };
    const loaded = recordsById(entities);
    setRows((current) => mergeRows(last.rows, current, fresh, loaded));
  }, [editedId, links, entities]);

  return [rows, setRows] as const;
}
