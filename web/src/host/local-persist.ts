// Loaded on first use through loadLocalPersist(); never imported statically.
import type { Entity, Link } from '../store';
import { invoke } from './invoke';

/** Writes a record; `userId` always goes out empty, the host keeps its own. */
export async function upsertEntity(entity: Entity): Promise<void> {
  await invoke('upsert_entity', {
    entity: {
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
    },
  });
}

export async function deleteEntity(id: string): Promise<void> {
  await invoke('delete_entity', { id });
}

/**
 * Replaces every link leaving `sourceId` on the host with `links`, so callers
 * pass the source's complete remaining list. Empty type or label goes as null.
 */
export async function setLinks(sourceId: string, links: readonly Link[]): Promise<void> {
  await invoke('set_links', {
    sourceId,
    targets: links.map((link) => ({
      targetId: link.targetId,
      relationshipType: link.relationshipType || null,
      relationshipLabel: link.relationshipLabel || null,
    })),
  });
}
