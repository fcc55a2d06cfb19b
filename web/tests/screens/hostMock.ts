import { vi } from 'vitest';
import { invoke } from '../../src/host';

type Handler = (args: Record<string, unknown> | undefined) => unknown;

/**
 * Answers the mocked `invoke` from a table of commands; a handler that throws
 * or returns a rejected promise refuses the call. Unknown commands are refused.
 */
export function answerHost(handlers: Record<string, Handler>) {
  const mocked = vi.mocked(invoke);
  mocked.mockReset();
  mocked.mockImplementation(async (command: string, args?: Record<string, unknown>) => {
    const handler = handlers[command];
    if (!handler) throw `Command ${command} not found`;
    return (await handler(args)) as never;
  });
  return mocked;
}

export function commandsSent(): string[] {
  return vi.mocked(invoke).mock.calls.map(([command]) => command);
}

export const universeRow = (id: string, name: string) => ({ id, name, created_at: `2024-01-0${id.length}T00:00:00+00:00`, user_id: 'usr' });

export const entityRow = (id: string, universeId: string, name: string) => ({
  id,
  universeId,
  userId: 'usr',
  type: 'character',
  name,
  data: '{"status":"alive"}',
  body: null,
  tags: '["t"]',
  imagePaths: '[]',
  createdAt: '2024-01-01T00:00:00.000Z',
  updatedAt: '2024-01-01T00:00:00.000Z',
});
