// Loaded on first use through loadLocalPersist(); never imported statically.
import type { Entity, Link } from '../store';
import { invoke } from './invoke';

/** One write of `applyWrites`: a record, or the complete outgoing list of a source. */
export type HostWrite = { command: 'upsert_entity'; entity: Entity } | { command: 'set_links'; sourceId: string; links: readonly Link[] };

// The record as the host takes it: exactly these keys, `userId` always empty
// (the host keeps its own).
const entityArgument = (entity: Entity) => ({
  id: entity.id,
  universeId: entity.universeId,
  userId: '',
  type: entity.type,
  name: entity.name,
  data: entity.data,
  body: entity.body,
  tags: entity.tags,
  imagePaths: entity.imagePaths,
  createdAt: entity.createdAt,
  updatedAt: entity.updatedAt,
});

// An empty type or label goes as null.
const linkTargets = (links: readonly Link[]) =>
  links.map((link) => ({
    targetId: link.targetId,
    relationshipType: link.relationshipType || null,
    relationshipLabel: link.relationshipLabel || null,
  }));

export async function upsertEntity(entity: Entity): Promise<void> {
  await invoke('upsert_entity', { entity: entityArgument(entity) });
}

export async function deleteEntity(id: string): Promise<void> {
  await invoke('delete_entity', { id });
}

/**
 * Replaces every link leaving `sourceId` on the host with `links`, so callers
 * pass the source's complete remaining list.
 */
export async function setLinks(sourceId: string, links: readonly Link[]): Promise<void> {
  await invoke('set_links', { sourceId, targets: linkTargets(links) });
}

/**
 * Applies the writes in order as one transaction: the host holds all of them
 * or, when it refuses one, none; the refusal is that write's text.
 */
export async function applyWrites(writes: readonly HostWrite[]): Promise<void> {
  await invoke('apply_writes', {
    writes: writes.map((write) =>
      write.command === 'upsert_entity'
        ? { command: write.command, entity: entityArgument(write.entity) }
        : { command: write.command, sourceId: write.sourceId, targets: linkTargets(write.links) },
    ),
  });
}
