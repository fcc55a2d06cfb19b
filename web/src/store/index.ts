export { useAppStore, createAppStore, applyThemeClass } from './appStore';
export type { AppState, AppStore } from './appStore';
export { THEME_KEY, LANG_KEY } from './startValues';
export { isDeleted } from './deletions';
export type { Deletions } from './deletions';
export type {
  ActiveView,
  AuthState,
  Entity,
  EntityData,
  Lang,
  Link,
  SyncStatus,
  Theme,
  Universe,
  User,
} from './types';
