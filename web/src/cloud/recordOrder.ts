// Each record's backend writes, live and replayed, go one after another in the
// order they were asked for: an older write answered late would otherwise
// land over a newer one, or a create after the record's delete. Writes of
// different records overlap.

const tails = new Map<string, Promise<void>>();

const settled = (): void => undefined;

/** Runs `task` once every earlier task of that record has ended, whatever their outcome. */
export function inRecordOrder<T>(recordId: string, task: () => Promise<T>): Promise<T> {
  const earlier = tails.get(recordId);
  const run = earlier ? earlier.then(task) : task();
  const tail = run.then(settled, settled);
  tails.set(recordId, tail);
  void tail.then(() => {
    if (tails.get(recordId) === tail) tails.delete(recordId);
  });
  return run;
}
