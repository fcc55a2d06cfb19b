import type { Lang, SyncStatus } from '../../store';
import { SYNC_STATUS_COLORS, translateKey } from '../../texts';

export interface SyncLine {
  label: string;
  dotColor: string;
}

/** The status line's row for the mirror's state. */
export function syncLine(syncStatus: SyncStatus, pendingCount: number, lang: Lang): SyncLine {
  if (syncStatus === 'offline') {
    return {
      label: `${translateKey('sync.offline', lang)} — ${pendingCount} ${translateKey('sync.pending', lang)}`,
      dotColor: SYNC_STATUS_COLORS.offline,
    };
  }
  return { label: translateKey('sync.synced', lang), dotColor: SYNC_STATUS_COLORS.synced };
}
