import type { Entity, Link } from '../../store';
import type { LocalPersist } from '../../host';

/** What the host held of the user's records and links before an import wrote anything. */
export interface HostSnapshot {
  records: ReadonlyMap<string, Entity>;
  links: readonly Link[];
}

/** The host writes of one import that the host took, and whether it refused one. */
export interface ImportHostWrites {
  refused: boolean;
  /** Ids whose record the host stored, in order. */
  upserted: string[];
}

type HostWriter = Pick<LocalPersist, 'upsertEntity' | 'setLinks' | 'deleteEntity'>;

function outgoingBySource(links: readonly Link[]): Map<string, Link[]> {
  const bySource = new Map<string, Link[]>();
  for (const link of links) {
    const list = bySource.get(link.sourceId);
    if (list) list.push(link);
    else bySource.set(link.sourceId, [link]);
  }
  return bySource;
}

/**
 * Record by record: the record, then exactly the outgoing links the file gives
 * it, each call waiting for the one before. Stops at the first refusal, so the
 * host holds no more of the file than it can undo.
 */
export async function writeImportToHost(
  persist: HostWriter,
  entities: readonly Entity[],
  links: readonly Link[],
  universeId: string,
): Promise<ImportHostWrites> {
  const bySource = outgoingBySource(links);
  const upserted: string[] = [];
  for (const entity of entities) {
    try {
      await persist.upsertEntity({ ...entity, universeId });
      upserted.push(entity.id);
      await persist.setLinks(entity.id, bySource.get(entity.id) ?? []);
    } catch {
      return { refused: true, upserted };
    }
  }
  return { refused: false, upserted };
}

/**
 * Takes back the import's host writes: records it created are deleted (the
 * host drops their links, and the user's links into them, with them), records
 * it overwrote get their earlier content, and every record whose outgoing
 * links it changed, or whose links into a deleted record went, gets its earlier
 * list. A refused call is skipped; the caller then shows what the host holds.
 */
export async function undoImportWrites(persist: HostWriter, written: ImportHostWrites, before: HostSnapshot): Promise<void> {
  const created = written.upserted.filter((id) => !before.records.has(id));
  const overwritten = written.upserted.filter((id) => before.records.has(id));
  const gone = new Set(created);
  const bySource = outgoingBySource(before.links);
  const relinked = new Set(overwritten);
  for (const link of before.links) {
    if (gone.has(link.targetId) && !gone.has(link.sourceId)) relinked.add(link.sourceId);
  }
  const attempt = (call: Promise<void>) => call.catch(() => undefined);
  for (const id of created) await attempt(persist.deleteEntity(id));
  for (const id of overwritten) await attempt(persist.upsertEntity(before.records.get(id)!));
  for (const id of relinked) await attempt(persist.setLinks(id, bySource.get(id) ?? []));
}
