import { useEffect } from 'react';
import { useAppStore } from '../../store';
import { REPLAY_INTERVAL_MS, replayOutbox, showOutboxState } from '../../cloud';

/**
 * The signed-in user's changes that wait for the hosted backend: the status
 * line tells them from the start (also right after a restart), they are sent
 * again at once, and again every little while as long as any wait.
 */
export function useOutbox(): void {
  const userId = useAppStore((s) => s.auth.user?.id ?? null);
  const offline = useAppStore((s) => s.syncStatus === 'offline');

  useEffect(() => {
    if (userId === null) return;
    showOutboxState();
    void replayOutbox();
  }, [userId]);

  useEffect(() => {
    if (userId === null || !offline) return;
    const timer = setInterval(() => void replayOutbox(), REPLAY_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [userId, offline]);
}
