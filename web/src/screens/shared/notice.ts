import { create } from 'zustand';
import { translateKey } from '../../texts';
import type { Lang } from '../../store';

/** A short word that a write the host refused was taken back, shown for a moment. */
export interface Notice {
  /** Tells two notices of the same text apart, so a new one shows its full time. */
  serial: number;
  /** Texts key of what failed. */
  key: string;
  /** The host's reason. */
  reason: string;
}

export const NOTICE_MS = 6000;

/** The text key followed by the host's reason. */
export function withReason(key: string, reason: string, lang: Lang): string {
  const text = translateKey(key, lang);
  return reason === '' ? text : `${text}: ${reason}`;
}

interface NoticeState {
  notice: Notice | null;
  show: (key: string, reason: string) => void;
  /** Takes the notice away, unless a newer one has replaced it. */
  dismiss: (serial: number) => void;
}

let serial = 0;

export const useNotice = create<NoticeState>()((set) => ({
  notice: null,
  show: (key, reason) => {
    serial += 1;
    set({ notice: { serial, key, reason } });
  },
  dismiss: (which) => set((s) => (s.notice?.serial === which ? { notice: null } : s)),
}));

/** Says briefly that a write the host refused has been taken back. */
export function showRefusal(key: string, reason: string): void {
  useNotice.getState().show(key, reason);
}
