import type { Entity, Link } from '../../store';
import type { HostWrite } from '../../host';
import { outgoingBySource } from '../shared/outgoingLinks';

/**
 * The host writes of an import, for one transaction: record by record in file
 * order, the record in the universe `universeId`, then exactly the outgoing
 * links the file gives it (none when it gives none), so that the host then
 * holds for each record the outgoing links the view shows. Links whose source
 * is no record of the file are not written.
 */
export function importWrites(entities: readonly Entity[], links: readonly Link[], universeId: string): HostWrite[] {
  const bySource = outgoingBySource(links);
  return entities.flatMap((entity): HostWrite[] => [
    { command: 'upsert_entity', entity: { ...entity, universeId } },
    { command: 'set_links', sourceId: entity.id, links: bySource.get(entity.id) ?? [] },
  ]);
}
