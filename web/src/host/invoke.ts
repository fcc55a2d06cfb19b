import { parseJsonOr } from '../util/json';
import { IPC_BASE_URL, IPC_HEADER } from './ipcAddress';

/**
 * Sends one host command. Fulfils with the parsed answer; rejects with the
 * refusal text (the host answers it as one JSON string), or with the network
 * error when the host cannot be reached.
 */
export async function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  const response = await fetch(IPC_BASE_URL + encodeURIComponent(command), {
    method: 'POST',
    headers: { [IPC_HEADER]: '1', 'Content-Type': 'application/json' },
    body: JSON.stringify(args ?? {}),
  });
  const text = await response.text();
  if (response.status === 200) return JSON.parse(text) as T;
  // A refusal that is not JSON still reaches the caller as text.
  throw parseJsonOr(text, text);
}
