import { create } from 'zustand';
import { LANG_KEY, THEME_KEY, startLang, startTheme, writeStored } from './startValues';
import type { ActiveView, AuthState, Entity, Lang, Link, SyncStatus, Theme, Universe } from './types';
import { NO_DELETIONS, afterLogout, afterRecordsReplaced, deletionEnded, deletionStarted, type Deletions } from './deletions';

export interface AppState {
  auth: AuthState;
  currentUniverse: Universe | null;
  universes: Universe[];
  entities: Entity[];
  links: Link[];
  activeView: ActiveView;
  selectedEntity: Entity | null;
  syncStatus: SyncStatus;
  pendingCount: number;
  searchQuery: string;
  theme: Theme;
  lang: Lang;
  /** Records being deleted and deleted since they were last loaded: the panel, the map and every save read it. */
  deletions: Deletions;

  setAuth: (patch: Partial<AuthState>) => void;
  setCurrentUniverse: (universe: Universe | null) => void;
  setUniverses: (universes: Universe[]) => void;
  setEntities: (entities: Entity[]) => void;
  addEntity: (entity: Entity) => void;
  updateEntity: (id: string, patch: Partial<Entity>) => void;
  removeEntity: (id: string) => void;
  setLinks: (links: Link[]) => void;
  addLink: (link: Link) => void;
  removeLink: (sourceId: string, targetId: string) => void;
  setActiveView: (view: ActiveView) => void;
  setSelectedEntity: (entity: Entity | null) => void;
  setSyncStatus: (status: SyncStatus) => void;
  setPendingCount: (count: number) => void;
  setSearchQuery: (query: string) => void;
  setTheme: (theme: Theme) => void;
  setLang: (lang: Lang) => void;
  logout: () => void;
  startDeletion: (id: string) => void;
  /** `deleted` false: the host kept the record. */
  endDeletion: (id: string, deleted: boolean) => void;
}

/** Puts the class "dark" on the document's root element exactly when the theme is dark. */
export function applyThemeClass(theme: Theme): void {
  if (typeof document === 'undefined') return;
  document.documentElement.classList.toggle('dark', theme === 'dark');
}

// What a start and a log-out both begin with; theme and language stay as chosen.
const SIGNED_OUT = {
  currentUniverse: null,
  universes: [],
  entities: [],
  links: [],
  activeView: 'character',
  selectedEntity: null,
  syncStatus: 'synced',
  pendingCount: 0,
  searchQuery: '',
} satisfies Partial<AppState>;

/**
 * Builds a store; the start theme and language are read once, here. The page
 * uses the one instance `useAppStore`; tests build fresh ones.
 */
export function createAppStore() {
  return create<AppState>()((set) => ({
    ...SIGNED_OUT,
    auth: { user: null, loading: true },
    theme: startTheme(),
    lang: startLang(),
    deletions: NO_DELETIONS,

    setAuth: (patch) => set((s) => ({ auth: { ...s.auth, ...patch } })),
    setCurrentUniverse: (currentUniverse) => set({ currentUniverse }),
    setUniverses: (universes) => set({ universes }),
    setEntities: (entities) => set((s) => ({ entities, deletions: afterRecordsReplaced(s.deletions, entities) })),
    addEntity: (entity) => set((s) => ({ entities: [...s.entities, entity] })),
    updateEntity: (id, patch) =>
      set((s) => ({ entities: s.entities.map((e) => (e.id === id ? { ...e, ...patch } : e)) })),
    removeEntity: (id) => set((s) => ({ entities: s.entities.filter((e) => e.id !== id) })),
    setLinks: (links) => set({ links }),
    addLink: (link) => set((s) => ({ links: [...s.links, link] })),
    removeLink: (sourceId, targetId) =>
      set((s) => ({ links: s.links.filter((l) => !(l.sourceId === sourceId && l.targetId === targetId)) })),
    setActiveView: (activeView) => set({ activeView }),
    setSelectedEntity: (selectedEntity) => set({ selectedEntity }),
    setSyncStatus: (syncStatus) => set({ syncStatus }),
    setPendingCount: (pendingCount) => set({ pendingCount }),
    setSearchQuery: (searchQuery) => set({ searchQuery }),
    setTheme: (theme) => {
      writeStored(THEME_KEY, theme);
      applyThemeClass(theme);
      set({ theme });
    },
    setLang: (lang) => {
      writeStored(LANG_KEY, lang);
      set({ lang });
    },
    logout: () => set((s) => ({ ...SIGNED_OUT, auth: { user: null, loading: false }, deletions: afterLogout(s.deletions) })),
    startDeletion: (id) => set((s) => ({ deletions: deletionStarted(s.deletions, id) })),
    endDeletion: (id, deleted) => set((s) => ({ deletions: deletionEnded(s.deletions, id, deleted) })),
  }));
}

export type AppStore = ReturnType<typeof createAppStore>;

export const useAppStore: AppStore = createAppStore();
