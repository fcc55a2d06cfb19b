import type { Entity, Link } from '../store';
import { newUuid } from '../util/ids';
import type { CloudEntityRow, CloudError, CloudLinkRow } from './types';

/**
 * The cloud row of a record. The import names the current universe instead of
 * the record's own, hence the optional `universeId`.
 */
export function toCloudRow(entity: Entity, userId: string, universeId: string = entity.universeId): CloudEntityRow {
  return {
    id: entity.id,
    universe_id: universeId,
    user_id: userId,
    type: entity.type,
    name: entity.name,
    data: entity.data,
    body: entity.body,
    tags: entity.tags,
  };
}

/** An empty type or label counts as none. */
export function toCloudLinkRow(link: Link): CloudLinkRow {
  return {
    source_id: link.sourceId,
    target_id: link.targetId,
    relationship_type: link.relationshipType || null,
    relationship_label: link.relationshipLabel || null,
  };
}

/** The text after the file name's last full stop, or the whole name when it has none. */
function fileExtension(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot === -1 ? fileName : fileName.slice(dot + 1);
}

// The ids the host and the page make. An imported record can carry any id;
// one such as "../x" must never become folders of the bucket.
const FOLDER_ID = /^[0-9a-f-]+$/;

/**
 * "<user>/<record>/<new uuid>.<extension>" in the bucket `images`. Throws when
 * either id is not of the form the host and the page make.
 */
export function imageObjectPath(userId: string, entityId: string, fileName: string, objectId: string = newUuid()): string {
  if (!FOLDER_ID.test(userId) || !FOLDER_ID.test(entityId)) {
    throw new Error('Image folder ids must be lower-case hexadecimal digits and hyphens');
  }
  return `${userId}/${entityId}/${objectId}.${fileExtension(fileName)}`;
}

/**
 * The object path as it stands in an address: each segment percent-encoded,
 * so "#", "?" or "%" in a file's extension stay part of the object's name.
 */
export function encodeObjectPath(objectPath: string): string {
  return objectPath.split('/').map(encodeURIComponent).join('/');
}

/** A link insert is done when it succeeded or the pair already has a row ("23505"). */
export function isLinkInsertDone(error: CloudError | null): boolean {
  return error === null || error.code === '23505';
}
