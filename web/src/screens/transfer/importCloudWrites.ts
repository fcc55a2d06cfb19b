import type { Entity, Link } from '../../store';
import {
  createOrOverwrite,
  inRecordOrder,
  isLinkInsertDone,
  loadCloudApi,
  outboxByRecord,
  removeFromOutbox,
  replayOutbox,
  showOutboxState,
  toCloudRow,
} from '../../cloud';

/**
 * Sends an import to the hosted backend: each record's whole row in the
 * current universe (over this user's own row when the backend holds it
 * already, a file imported again), each after the earlier writes of that
 * record, then the links. A record the backend took leaves the record's
 * changes that waited in the journal when the import began needless: the
 * host holds the file's record now. Throws at the first record the backend
 * does not take; later records and the links are not sent.
 */
export async function sendImportToCloud(entities: readonly Entity[], links: readonly Link[], userId: string, universeId: string): Promise<void> {
  const cloud = await loadCloudApi();
  const waiting = outboxByRecord(userId);
  let taken = 0;
  try {
    for (const entity of entities) {
      const row = toCloudRow(entity, userId, universeId);
      await inRecordOrder(entity.id, async () => {
        await createOrOverwrite(cloud, row);
        const superseded = waiting.get(entity.id);
        if (superseded) removeFromOutbox(superseded);
      });
      taken += 1;
    }
  } finally {
    if (waiting.size > 0) showOutboxState();
    if (taken > 0) void replayOutbox();
  }
  for (const link of links) {
    const error = await cloud.insertCloudLink(link);
    if (!isLinkInsertDone(error)) console.error(error);
  }
}
