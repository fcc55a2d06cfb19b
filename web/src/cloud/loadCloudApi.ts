import type { CloudApi } from './client';

let loading: Promise<CloudApi> | null = null;

/** Loads the cloud module at its first use; later calls get the same client. */
export function loadCloudApi(): Promise<CloudApi> {
  loading ??= import('./supabase').then((module) => module.cloudApi);
  return loading;
}
