import type { Entity, Link } from '../../store';
import {
  addAllToOutbox,
  createOrOverwrite,
  inRecordOrder,
  isLinkInsertDone,
  loadCloudApi,
  outboxByRecord,
  recordPayload,
  removeFromOutbox,
  showOutboxState,
  toCloudRow,
  type NewChange,
} from '../../cloud';
import { newUuid } from '../../util/ids';
import { outgoingBySource } from '../shared/outgoingLinks';

/**
 * What the outbox keeps of an import the backend stopped taking: each record
 * it did not take, as the host holds it, with its outgoing links of the file;
 * and the records it took whose links then went unsent, for those links.
 * "update" finds the row either way when it is sent.
 */
export function unsentImportChanges(
  entities: readonly Entity[],
  links: readonly Link[],
  taken: number,
  userId: string,
  universeId: string,
): (NewChange & { userId: string })[] {
  const bySource = outgoingBySource(links);
  return entities
    .filter((entity, index) => index >= taken || bySource.has(entity.id))
    .map((entity) => ({
      id: newUuid(),
      entityId: entity.id,
      action: 'update' as const,
      payload: recordPayload({ ...entity, universeId }),
      userId,
      links: bySource.get(entity.id),
    }));
}

/**
 * Sends an import to the hosted backend: each record's whole row in the
 * current universe (over this user's own row when the backend holds it
 * already, a file imported again), each after the earlier writes of that
 * record, then the links. The host holds the file's records now, so the
 * record's changes that waited in the journal when the import began are
 * needless: they leave once the backend has the record. When the backend
 * stops taking the records (away, or refusing), the rest of the file waits in
 * the outbox instead, so the mirror catches up like after any other change.
 */
export async function sendImportToCloud(entities: readonly Entity[], links: readonly Link[], userId: string, universeId: string): Promise<void> {
  const waiting = outboxByRecord(userId);
  let taken = 0;
  try {
    const cloud = await loadCloudApi();
    for (const entity of entities) {
      const row = toCloudRow(entity, userId, universeId);
      await inRecordOrder(entity.id, async () => {
        await createOrOverwrite(cloud, row);
        const superseded = waiting.get(entity.id);
        if (superseded) removeFromOutbox(superseded);
      });
      taken += 1;
    }
    for (const link of links) {
      const error = await cloud.insertCloudLink(link);
      if (!isLinkInsertDone(error)) console.error(error);
    }
  } catch {
    const unsent = unsentImportChanges(entities, links, taken, userId, universeId);
    addAllToOutbox(
      unsent,
      unsent.flatMap((change) => waiting.get(change.entityId) ?? []),
    );
    showOutboxState();
    return;
  }
  if (waiting.size > 0) showOutboxState();
}
