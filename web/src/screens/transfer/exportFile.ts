import type { Entity, Link, Universe } from '../../store';

/**
 * The text of an export file: `entities`, `links`, `exportedAt`, two blanks of
 * indentation per level. JSON.stringify writes members in the order the objects
 * hold them and escapes only quotes, backslashes and control characters.
 */
export function exportText(entities: readonly Entity[], links: readonly Link[], exportedAt: Date): string {
  return JSON.stringify({ entities, links, exportedAt: exportedAt.toISOString() }, null, 2);
}

/** The file name the save dialog suggests: "<universe>-export.json", or "evren-export.json". */
export function exportDefaultName(universe: Universe | null): string {
  const base = universe && universe.name ? universe.name : 'evren';
  return `${base}-export.json`;
}
