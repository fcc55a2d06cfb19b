import type { CloudConfig } from './types';

/**
 * The project address and publishable key are settings of the build, with no
 * default: an unconfigured build cannot load the cloud module at all, so every
 * cloud write takes its failure path.
 */
export function readCloudConfig(): CloudConfig {
  const url = import.meta.env.VITE_QUORVANE_CLOUD_URL;
  const key = import.meta.env.VITE_QUORVANE_CLOUD_KEY;
  if (!url || !key) {
    throw new Error(
      'Hosted backend not configured: build with VITE_QUORVANE_CLOUD_URL and VITE_QUORVANE_CLOUD_KEY set',
    );
  }
  return { url, key };
}
