import type { EntityData } from '../store';

/** The columns of a record that go to the hosted backend's `entities` table. */
export interface CloudEntityRow {
  id: string;
  universe_id: string;
  user_id: string;
  type: string;
  name: string;
  data: EntityData | null;
  body: string;
  tags: string[];
}

export interface CloudLinkRow {
  source_id: string;
  target_id: string;
  relationship_type: string | null;
  relationship_label: string | null;
}

export interface CloudUniverseRow {
  id: string;
  name: string;
  user_id: string;
  created_at: string;
}

/** The service's error as its client reports it; `code` is empty when the service was not reached. */
export interface CloudError {
  code: string;
  message: string;
  details: string | null;
  hint: string | null;
}

export interface CloudConfig {
  url: string;
  key: string;
}
