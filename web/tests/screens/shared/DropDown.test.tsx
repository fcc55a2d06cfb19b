// @vitest-environment jsdom
import { act, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DropDown } from '../../../src/screens/shared/DropDown';
import { cleanup, click, render } from '../dom';

const OPTIONS = [
  { value: 'parent', label: 'Ebeveyn' },
  { value: 'child', label: 'Çocuk' },
  { value: 'ally', label: 'Müttefik' },
  { value: 'mentor', label: 'Mentor' },
  { value: 'custom', label: 'Özel' },
];

afterEach(cleanup);

let changes: string[];

function Chooser({ start = 'child' }: { start?: string }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <label htmlFor="kind">Tür</label>
      <DropDown
        id="kind"
        value={value}
        options={OPTIONS}
        onChange={(next) => {
          changes.push(next);
          setValue(next);
        }}
        className="border"
      />
      <button type="button">elsewhere</button>
    </>
  );
}

async function setup(start?: string) {
  changes = [];
  const container = await render(<Chooser start={start} />);
  const control = container.querySelector<HTMLButtonElement>('[role=combobox]')!;
  return { container, control };
}

const press = (control: Element, key: string) =>
  act(async () => void control.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })));

const list = (control: Element) => document.getElementById(control.getAttribute('aria-controls') ?? '');
const activeLabel = (control: Element) => document.getElementById(control.getAttribute('aria-activedescendant') ?? '')?.textContent;

describe('DropDown', () => {
  it('shows the chosen option, opens on a click with it active and chooses with a click', async () => {
    const { control } = await setup();
    expect(control.textContent).toBe('Çocuk');
    expect(control.getAttribute('aria-expanded')).toBe('false');
    expect(list(control)).toBeNull();

    await click(control);
    expect(control.getAttribute('aria-expanded')).toBe('true');
    const options = [...list(control)!.querySelectorAll('[role=option]')];
    expect(options.map((option) => option.textContent)).toEqual(OPTIONS.map((option) => option.label));
    expect(options.map((option) => option.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false', 'false', 'false']);
    expect(activeLabel(control)).toBe('Çocuk');

    await click(options[3]!);
    expect(changes).toEqual(['mentor']);
    expect(control.textContent).toBe('Mentor');
    expect(list(control)).toBeNull();
  });

  it('moves with the arrows, Home and End, chooses with Enter and Space, and keeps its value on Escape', async () => {
    const { control } = await setup();
    await press(control, 'ArrowDown');
    expect(activeLabel(control)).toBe('Çocuk');
    await press(control, 'ArrowDown');
    await press(control, 'ArrowDown');
    expect(activeLabel(control)).toBe('Mentor');
    await press(control, 'End');
    await press(control, 'ArrowDown');
    expect(activeLabel(control)).toBe('Özel');
    await press(control, 'Home');
    await press(control, 'ArrowUp');
    expect(activeLabel(control)).toBe('Ebeveyn');
    await press(control, 'Enter');
    expect(changes).toEqual(['parent']);
    expect(list(control)).toBeNull();

    await press(control, ' ');
    await press(control, 'ArrowDown');
    await press(control, ' ');
    expect(changes).toEqual(['parent', 'child']);

    await press(control, 'Enter');
    await press(control, 'End');
    await press(control, 'Escape');
    expect(list(control)).toBeNull();
    expect(changes).toEqual(['parent', 'child']);
    expect(control.textContent).toBe('Çocuk');
  });

  it('jumps to an option by its first letters, and choosing the option already chosen changes nothing', async () => {
    const { control } = await setup();
    await press(control, 'm');
    expect(control.getAttribute('aria-expanded')).toBe('true');
    expect(activeLabel(control)).toBe('Müttefik');
    await press(control, 'm');
    expect(activeLabel(control)).toBe('Mentor');
    await press(control, 'Escape');
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      vi.setSystemTime(Date.now() + 1000);
      await press(control, 'o');
      expect(activeLabel(control)).toBe('Özel');
      vi.setSystemTime(Date.now() + 1000);
      await press(control, 'ç');
      await press(control, 'Enter');
    } finally {
      vi.useRealTimers();
    }
    expect(changes).toEqual([]);
  });

  it('closes on a press outside it and when the focus leaves, not on a press inside its list', async () => {
    const { container, control } = await setup();
    await click(control);
    await act(async () => void list(control)!.dispatchEvent(new Event('pointerdown', { bubbles: true })));
    expect(list(control)).not.toBeNull();
    await act(async () => void container.querySelector('button:not([role])')!.dispatchEvent(new Event('pointerdown', { bubbles: true })));
    expect(list(control)).toBeNull();

    await act(async () => control.focus());
    await click(control);
    expect(list(control)).not.toBeNull();
    await act(async () => control.blur());
    expect(list(control)).toBeNull();
    expect(changes).toEqual([]);
  });

  it('names the control and its open list by a visible label, and marks the option moved to as selected', async () => {
    const container = await render(
      <>
        <span id="caption">Filtrele:</span>
        <DropDown value="child" options={OPTIONS} onChange={() => undefined} labelledBy="caption" ariaLabel="unused" className="border" />
      </>,
    );
    const control = container.querySelector<HTMLButtonElement>('[role=combobox]')!;
    await click(control);
    const named = (element: Element) => [element.getAttribute('aria-labelledby'), element.getAttribute('aria-label')];
    expect([named(control), named(list(control)!)]).toEqual([
      ['caption', null],
      ['caption', null],
    ]);
    await press(control, 'ArrowDown');
    const selected = [...list(control)!.querySelectorAll('[role=option]')].filter((option) => option.getAttribute('aria-selected') === 'true');
    expect(selected.map((option) => option.id)).toEqual([control.getAttribute('aria-activedescendant')]);
    expect(selected[0]!.textContent).toBe('Müttefik');
  });

  it('is named by its label and shows a value that is not among its options as it is', async () => {
    const { container, control } = await setup('unknown-kind');
    expect(control.textContent).toBe('unknown-kind');
    expect(container.querySelector('label')!.htmlFor).toBe(control.id);
    expect(control.getAttribute('aria-haspopup')).toBe('listbox');
  });
});
