import { backendTook as tell } from './backendTaken';
import type { CloudApi } from './client';
import { isLinkInsertDone } from './rows';

let loading: Promise<CloudApi> | null = null;

// Every write that answers without a refusal says the backend is there. A
// link delete is sent without waiting and says nothing.
function tellingWhenTaken(api: CloudApi): CloudApi {
  return {
    ...api,
    createUniverse: (name, userId) => api.createUniverse(name, userId).then(tell),
    createEntity: (row) => api.createEntity(row).then(tell),
    updateOwnEntity: (row) => api.updateOwnEntity(row).then(tell),
    updateEntity: (id, row) => api.updateEntity(id, row).then(tell),
    deleteEntity: (id) => api.deleteEntity(id).then(tell),
    uploadImage: (file, userId, entityId) => api.uploadImage(file, userId, entityId).then(tell),
    insertCloudLink: (link) => api.insertCloudLink(link).then((error) => (isLinkInsertDone(error) ? tell(error) : error)),
  };
}

/** Loads the cloud module at its first use; later calls get the same client. */
export function loadCloudApi(): Promise<CloudApi> {
  loading ??= import('./supabase').then((module) => tellingWhenTaken(module.cloudApi));
  return loading;
}
