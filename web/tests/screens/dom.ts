// Rendering helpers for component tests in jsdom, on React's own act().
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { useAppStore } from '../../src/store';
import { forgetUnstoredChanges } from '../../src/cloud';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const mounted: { root: Root; container: HTMLElement }[] = [];
const startState = useAppStore.getState();

export async function render(node: ReactNode): Promise<HTMLElement> {
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  mounted.push({ root, container });
  await act(async () => root.render(node));
  return container;
}

/** Unmounts everything and puts the store back to its start values. */
export async function cleanup(): Promise<void> {
  for (const { root, container } of mounted.splice(0)) {
    await act(async () => root.unmount());
    container.remove();
  }
  useAppStore.setState(startState, true);
  forgetUnstoredChanges();
}

/** Lets pending promise callbacks and the renders they cause run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
}

export async function click(element: Element | null): Promise<void> {
  if (!element) throw new Error('nothing to click');
  await act(async () => (element as HTMLElement).click());
}

/** Types into a controlled field the way a keystroke would. */
export async function typeInto(field: Element | null, value: string): Promise<void> {
  if (!(field instanceof HTMLInputElement)) throw new Error('not an input');
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  await act(async () => {
    setter.call(field, value);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

export async function submit(form: Element | null): Promise<void> {
  if (!(form instanceof HTMLFormElement)) throw new Error('not a form');
  await act(async () => form.requestSubmit());
}

export function byText(container: ParentNode, text: string, selector = '*'): HTMLElement | null {
  for (const element of container.querySelectorAll<HTMLElement>(selector)) {
    if (element.textContent === text) return element;
  }
  return null;
}

/** A promise with its settle functions, to answer a mocked host call later. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Opens a drop-down (the page's own, role "combobox") with a click; answers the texts of its options. */
export async function openDropDown(control: Element | null): Promise<string[]> {
  if (!control || control.getAttribute('role') !== 'combobox') throw new Error('not a drop-down');
  if (control.getAttribute('aria-expanded') !== 'true') await click(control);
  const list = document.getElementById(control.getAttribute('aria-controls') ?? '');
  if (!list) throw new Error('the drop-down did not open');
  return [...list.querySelectorAll('[role=option]')].map((option) => option.textContent ?? '');
}

/** Chooses the option with that text from a drop-down, as a click on it does. */
export async function chooseInDropDown(control: Element | null, text: string): Promise<void> {
  const texts = await openDropDown(control);
  const list = document.getElementById(control!.getAttribute('aria-controls')!)!;
  const index = texts.indexOf(text);
  if (index === -1) throw new Error(`no option ${text} among ${texts.join(', ')}`);
  await click(list.querySelectorAll('[role=option]')[index]!);
}
