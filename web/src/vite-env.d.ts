/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_QUORVANE_CLOUD_URL?: string;
  readonly VITE_QUORVANE_CLOUD_KEY?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
