export type LocalPersist = typeof import('./local-persist');
export type { HostWrite } from './local-persist';

let loading: Promise<LocalPersist> | null = null;

/** Loads `local-persist` at its first use; later calls get the same module. */
export function loadLocalPersist(): Promise<LocalPersist> {
  loading ??= import('./local-persist');
  return loading;
}
