// Who wants to know that the backend took a write (it is reachable again).

const listeners = new Set<() => void>();

/** Calls `listener` after each write the backend takes through the loaded client. */
export function whenBackendTakesAWrite(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Passes a write's answer on, telling the listeners that the backend took it. */
export function backendTook<T>(answer: T): T {
  for (const listener of listeners) listener();
  return answer;
}
