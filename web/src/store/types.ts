/** A universe as the page holds it; `createdAt` is the host row's `created_at`. */
export interface Universe {
  id: string;
  name: string;
  createdAt: string;
}

/** The record-type fields live in `data`; their shape depends on `type`. */
export type EntityData = Record<string, unknown>;

/**
 * A record. An empty `id` marks a record still to be created (it only ever
 * stands in `selectedEntity`). `userId` is present only on records loaded from
 * the host and is never read by the page.
 */
export interface Entity {
  id: string;
  universeId: string;
  userId?: string;
  type: string;
  name: string;
  data: EntityData | null;
  body: string;
  tags: string[];
  imagePaths: string[];
  createdAt: string;
  updatedAt: string;
}

/** A link from `sourceId` to `targetId`; type and label are absent when unset. */
export interface Link {
  sourceId: string;
  targetId: string;
  relationshipType?: string;
  relationshipLabel?: string;
}

export interface User {
  id: string;
  email: string;
}

export interface AuthState {
  user: User | null;
  loading: boolean;
}

export type Theme = 'light' | 'dark';
export type Lang = 'tr' | 'en';
export type SyncStatus = 'synced' | 'offline';

/** One of the eight entity types, or "graph" for the relation map. */
export type ActiveView = string;
