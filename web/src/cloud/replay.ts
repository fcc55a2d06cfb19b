import { useAppStore, type AppStore } from '../store';
import type { CloudApi } from './client';
import { whenBackendTakesAWrite } from './backendTaken';
import { loadCloudApi } from './loadCloudApi';
import { dropUnsendable, isInOutbox, showOutboxState, takeFromOutbox, waitingEntries } from './outbox';
import { neverReached, type SendableChange } from './outboxRules';
import { inRecordOrder } from './recordOrder';
import { sendQueuedChange } from './recordRequests';

/** How often the page tries again while changes wait and the backend is away. */
export const REPLAY_INTERVAL_MS = 30_000;

export interface ReplayDeps {
  store?: AppStore;
  load?: () => Promise<CloudApi>;
}

type Outcome = 'taken' | 'gone' | 'refused' | 'unreached';

// In the record's turn: the entry may have been taken, or made needless, by
// a write that went before it.
async function sendWaiting(api: CloudApi, entry: SendableChange): Promise<Outcome> {
  if (!isInOutbox(entry.id)) return 'gone';
  try {
    await sendQueuedChange(api, entry);
  } catch (error) {
    return neverReached(error) ? 'unreached' : 'refused';
  }
  takeFromOutbox(entry.id);
  return 'taken';
}

// One pass over the signed-in user's waiting changes, oldest first. A record
// whose change is refused keeps its later changes back (they would land out
// of order); a backend that cannot be reached ends the pass.
async function replayPass({ store = useAppStore, load = loadCloudApi }: ReplayDeps): Promise<void> {
  const user = store.getState().auth.user;
  if (!user) return;
  dropUnsendable();
  showOutboxState(store);
  const waiting = waitingEntries(user.id);
  if (waiting.length === 0) return;
  let api: CloudApi;
  try {
    api = await load();
  } catch {
    return;
  }
  const held = new Set<string>();
  for (const entry of waiting) {
    if (store.getState().auth.user !== user) return;
    if (held.has(entry.entityId)) continue;
    const outcome = await inRecordOrder(entry.entityId, () => sendWaiting(api, entry));
    showOutboxState(store);
    if (outcome === 'unreached') return;
    if (outcome === 'refused') held.add(entry.entityId);
  }
}

let running: Promise<void> | null = null;
let again = false;

/**
 * Sends the signed-in user's waiting changes again. Asked while a replay
 * runs, it goes over the outbox once more when that one ends. Never rejects.
 */
export function replayOutbox(deps: ReplayDeps = {}): Promise<void> {
  if (running) {
    again = true;
    return running;
  }
  const run = async () => {
    try {
      do {
        again = false;
        await replayPass(deps);
      } while (again);
    } finally {
      // At once after the last look at `again`: a call from now on starts a pass of its own.
      running = null;
    }
  };
  running = run();
  return running;
}

// A write the backend took, of any kind, says it is back: the changes that
// wait go after it. The writes of a moment (an import's links) ask once.
const AFTER_TAKEN_MS = 1_000;
let asked = false;
whenBackendTakesAWrite(() => {
  if (asked) return;
  asked = true;
  setTimeout(() => {
    asked = false;
    void replayOutbox();
  }, AFTER_TAKEN_MS);
});
