// @vitest-environment jsdom
// Taking a refused write back on screen, and the notice that says so.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../../src/store';
import { putBack, removedFrom } from '../../../src/screens/shared/takeBack';
import { NOTICE_MS, showRefusal, useNotice, withReason } from '../../../src/screens/shared/notice';
import { RefusalNotice } from '../../../src/screens/shared/RefusalNotice';
import { cleanup, render } from '../dom';

afterEach(async () => {
  await cleanup();
  useNotice.setState({ notice: null });
  vi.useRealTimers();
});

describe('putting back what a change removed', () => {
  const same = (item: string) => item;
  const list = ['a', 'b', 'c', 'd'];
  const removed = removedFrom(list, (item) => item !== 'b' && item !== 'd');

  it.each([
    ['into the list as the change left it', ['a', 'c'], ['a', 'b', 'c', 'd']],
    ['among elements added meanwhile, at the places they had', ['a', 'c', 'e'], ['a', 'b', 'c', 'd', 'e']],
    ['at the end of a list grown shorter', ['c'], ['c', 'b', 'd']],
    ['not twice when a load brought one back', ['a', 'c', 'd'], ['a', 'b', 'c', 'd']],
  ])('%s', (_, now, expected) => {
    expect(removed).toEqual([{ item: 'b', index: 1 }, { item: 'd', index: 3 }]);
    expect(putBack(now, removed, same)).toEqual(expected);
  });
});

describe('the refusal notice', () => {
  it('shows the text and the host\'s reason in the current language, and goes after a moment unless a newer one came', async () => {
    vi.useFakeTimers();
    const container = await render(<RefusalNotice />);
    expect(container.textContent).toBe('');
    await act(async () => showRefusal('graph.severFailed', 'database is locked'));
    const notice = container.querySelector('[data-testid=refusal-notice]')!;
    expect([notice.getAttribute('role'), notice.textContent]).toEqual(['status', 'Bağlantı koparılamadı: database is locked']);
    await act(async () => useAppStore.getState().setLang('en'));
    expect(notice.textContent).toBe('Could not sever the link: database is locked');

    await act(async () => vi.advanceTimersByTime(NOTICE_MS - 100));
    await act(async () => showRefusal('detail.deleteFailed', 'disk I/O error'));
    await act(async () => vi.advanceTimersByTime(200));
    expect(container.querySelector('[data-testid=refusal-notice]')!.textContent).toBe('Could not delete the record: disk I/O error');
    await act(async () => vi.advanceTimersByTime(NOTICE_MS));
    expect(container.querySelector('[data-testid=refusal-notice]')).toBeNull();
  });

  it('without a reason shows the text alone', () => {
    expect(withReason('entry.saveFailed', '', 'tr')).toBe('Kaydedilemedi');
  });
});
