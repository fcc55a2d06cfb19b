export { invoke } from './invoke';
export { IPC_BASE_URL, IPC_HEADER } from './ipcAddress';
export { loadLocalPersist } from './loadLocalPersist';
export type { HostWrite, LocalPersist } from './loadLocalPersist';
export { mapLink, mapUniverse, normaliseEntity } from './mappings';
export { NOT_YOURS, refusalText } from './refusal';
