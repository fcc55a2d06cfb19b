// Loaded on first use through loadCloudApi(); never imported statically. It
// fails to load when the build has no backend configured.
import { createCloudApi } from './client';
import { readCloudConfig } from './config';

export const cloudApi = createCloudApi(readCloudConfig());
