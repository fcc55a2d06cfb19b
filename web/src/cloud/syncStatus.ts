import { useAppStore, type AppStore, type Link } from '../store';
import { newUuid } from '../util/ids';
import type { CloudApi } from './client';
import type { ChangeAction, ChangePayload } from './journalTypes';
import { loadCloudApi } from './loadCloudApi';
import { addToOutbox, endFirstAttempt, showOutboxState, takeFromOutbox } from './outbox';
import { inRecordOrder } from './recordOrder';
import { withRowFallbacks } from './recordRequests';

export interface RecordWrite {
  entityId: string;
  action: ChangeAction;
  payload: ChangePayload;
  /** The link rows `send` inserts after the record, kept with the change for a replay. */
  links?: readonly Link[];
}

export interface RecordWriteDeps {
  store?: AppStore;
  load?: () => Promise<CloudApi>;
}

/**
 * A record write to the hosted backend. The change goes into the outbox (the
 * journal) of the signed-in account, then `send` (the record's request and,
 * for the editor, its link rows) runs once every earlier write of the record
 * has ended. Its create and update find the row whether or not the backend
 * holds it. When nothing threw, the backend has taken the change and it
 * leaves the outbox with the record's earlier entries (and, as after any write
 * the backend takes, the changes still waiting go soon after); otherwise it
 * waits there. The status line then tells
 * how many changes wait. Local storage refusing the entry stops nothing: it
 * waits in memory instead. Answers whether the write succeeded; never rejects.
 */
export async function mirrorRecordWrite(
  write: RecordWrite,
  send: (api: CloudApi) => Promise<unknown>,
  deps: RecordWriteDeps = {},
): Promise<boolean> {
  const store = deps.store ?? useAppStore;
  const user = store.getState().auth.user;
  const added = user
    ? addToOutbox({
        id: newUuid(),
        entityId: write.entityId,
        action: write.action,
        payload: write.payload,
        userId: user.id,
        links: write.links ? [...write.links] : undefined,
      })
    : null;
  showOutboxState(store);
  const succeeded = await inRecordOrder(write.entityId, async () => {
    let taken = true;
    try {
      const api = await (deps.load ?? loadCloudApi)();
      await send(withRowFallbacks(api));
    } catch {
      taken = false;
    }
    if (added && taken) takeFromOutbox(added.entry.id, added.earlier);
    else if (added) endFirstAttempt(added.entry.id);
    return taken;
  });
  showOutboxState(store);
  return succeeded;
}
