import type { Entity } from '../store';
import type { CloudApi } from './client';
import type { ChangeAction } from './journalTypes';
import { fallbackRequest, type SendableChange } from './outboxRules';
import { isLinkInsertDone, toCloudRow } from './rows';
import type { CloudEntityRow } from './types';

// A record's row is written whether or not the backend holds it yet: a change
// made while it was away may reach it before or after another of the record.

// The request that fallbackRequest names for this refusal goes instead.
async function orInstead<T>(action: ChangeAction, first: () => Promise<T>, instead: () => Promise<T>): Promise<T> {
  try {
    return await first();
  } catch (error) {
    if (fallbackRequest(action, error) === null) throw error;
    return instead();
  }
}

/** Creates the row; when the backend holds it already, writes it whole over this user's own row. */
export function createOrOverwrite(api: CloudApi, row: CloudEntityRow): Promise<CloudEntityRow> {
  return orInstead('create', () => api.createEntity(row), () => api.updateOwnEntity(row));
}

/** Updates the row; when the backend does not hold it (the record was made while it was away), creates it. */
export function updateOrCreate(api: CloudApi, id: string, row: CloudEntityRow): Promise<CloudEntityRow> {
  return orInstead('update', () => api.updateEntity(id, row), () => api.createEntity(row));
}

/** The client as a record write sends through it: its create and update find the row either way. */
export function withRowFallbacks(api: CloudApi): CloudApi {
  return {
    ...api,
    createEntity: (row) => createOrOverwrite(api, row),
    updateEntity: (id, row) => updateOrCreate(api, id, row),
  };
}

/**
 * Sends a waiting change again, for the account that made it: the record's
 * request, then the link rows it carries, as its first send did.
 */
export async function sendQueuedChange(api: CloudApi, change: SendableChange): Promise<void> {
  if (change.action === 'delete') {
    await api.deleteEntity(change.entityId);
    return;
  }
  const row = toCloudRow(change.payload as Entity, change.userId);
  if (change.action === 'create') await createOrOverwrite(api, row);
  else await updateOrCreate(api, change.entityId, row);
  for (const link of Array.isArray(change.links) ? change.links : []) {
    const error = await api.insertCloudLink(link);
    if (!isLinkInsertDone(error)) console.error('Link error:', error);
  }
}
