import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { isMoveKey, movedIndex, typeAheadIndex } from './dropDownModel';
import { whenModalOpens } from './modalOpening';
import { placeBelow } from './popupPlace';
import { revealEntry } from './reveal';
import { PAGE_SCROLL_BAR } from './scrollBar';

export interface DropDownOption {
  value: string;
  label: string;
}

interface DropDownProps {
  value: string;
  options: readonly DropDownOption[];
  onChange: (value: string) => void;
  /** The closed control's own look; its focus shows in the page's style. */
  className: string;
  /** Text of the open list. */
  listClassName?: string;
  /** For a `<label htmlFor>`. */
  id?: string;
  /** The id of the visible label that names the control and its open list. */
  labelledBy?: string;
  /** The name of the control and its list when no visible label names them. */
  ariaLabel?: string;
  disabled?: boolean;
}

/** Typed letters within this time form one search. */
const TYPE_AHEAD_MS = 500;

/**
 * A choice of one value: a button showing the chosen option and, while
 * open, a list drawn by the page in its own colours (the web view's native
 * list is a system menu that ignores the theme). The focus stays on the
 * button: arrows, Home/End and Page keys move through the list, Enter or
 * Space choose, Escape closes without a change, typed letters jump to an
 * option. A press outside, a scroll, a resize or a modal opening closes
 * it. The list is placed in the window's coordinates, so no scrolling box
 * around the control cuts it off.
 */
export function DropDown({ value, options, onChange, className, listClassName = 'text-[13px]', id, labelledBy, ariaLabel, disabled = false }: DropDownProps) {
  const ownId = useId();
  const listId = `${ownId}-list`;
  const optionId = (index: number) => `${ownId}-option-${index}`;
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const typed = useRef({ text: '', at: 0 });
  const chosen = options.findIndex((option) => option.value === value);
  const shown = chosen === -1 ? value : options[chosen]!.label;

  const openAt = (index: number) => {
    setOpen(true);
    setActive(index);
  };
  const close = () => {
    setOpen(false);
    typed.current.text = '';
  };
  const choose = (index: number) => {
    close();
    const option = options[index];
    if (option && option.value !== value) onChange(option.value);
  };

  useEffect(() => {
    if (disabled) close();
  }, [disabled]);

  // Placed before the first paint, from the control's box and the list's own size.
  useLayoutEffect(() => {
    const list = listRef.current;
    const button = buttonRef.current;
    if (!open || !list || !button) return;
    const place = placeBelow(
      button.getBoundingClientRect(),
      { width: list.scrollWidth, height: list.scrollHeight },
      { width: window.innerWidth, height: window.innerHeight },
    );
    Object.assign(list.style, {
      left: `${place.left}px`,
      top: `${place.top}px`,
      minWidth: `${place.minWidth}px`,
      maxWidth: `${place.maxWidth}px`,
      maxHeight: `${place.maxHeight}px`,
      visibility: 'visible',
    });
  }, [open, options]);

  // The list alone scrolls to the active option: scrolling a box around the control would close it.
  useEffect(() => {
    const list = listRef.current;
    const option = active >= 0 ? list?.children[active] : undefined;
    if (list && option instanceof HTMLElement) revealEntry(list, option);
  }, [open, active]);

  useEffect(() => {
    if (!open) return;
    const inside = (target: EventTarget | null) =>
      target instanceof Node && (buttonRef.current?.contains(target) === true || listRef.current?.contains(target) === true);
    const onPress = (event: Event) => {
      if (!inside(event.target)) close();
    };
    const onScroll = (event: Event) => {
      if (event.target !== listRef.current) close();
    };
    document.addEventListener('pointerdown', onPress, true);
    document.addEventListener('scroll', onScroll, true);
    window.addEventListener('resize', close);
    window.addEventListener('blur', close);
    const stopWatching = whenModalOpens(close);
    return () => {
      stopWatching();
      document.removeEventListener('pointerdown', onPress, true);
      document.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', close);
      window.removeEventListener('blur', close);
    };
  }, [open]);

  const typeAhead = (key: string) => {
    const now = Date.now();
    const text = now - typed.current.at > TYPE_AHEAD_MS ? key : typed.current.text + key;
    typed.current = { text, at: now };
    const from = open ? active : chosen;
    const found = typeAheadIndex(
      options.map((option) => option.label),
      text,
      from,
    );
    openAt(found === -1 ? Math.max(0, from) : found);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    const { key } = event;
    if (event.ctrlKey || event.metaKey) return;
    if (key.length === 1 && key !== ' ' && !event.altKey) {
      event.preventDefault();
      typeAhead(key);
      return;
    }
    if (!open) {
      if (isMoveKey(key) || key === 'Enter' || key === ' ') {
        event.preventDefault();
        const start = Math.max(0, chosen);
        openAt(key === 'Home' || key === 'End' ? movedIndex(key, start, options.length) : start);
      }
      return;
    }
    if (isMoveKey(key)) {
      event.preventDefault();
      setActive(movedIndex(key, active, options.length));
    } else if (key === 'Enter' || key === ' ') {
      event.preventDefault();
      if (key === ' ' && typed.current.text !== '' && Date.now() - typed.current.at <= TYPE_AHEAD_MS) {
        typeAhead(' ');
        return;
      }
      choose(active);
    } else if (key === 'Escape') {
      // Only the list closes; nothing behind it sees the key.
      event.preventDefault();
      event.stopPropagation();
      close();
    }
    // Tab leaves the control as usual; the list closes with the focus going (no change).
  };

  return (
    <>
      <button
        ref={buttonRef}
        id={id}
        type="button"
        disabled={disabled}
        role="combobox"
        aria-labelledby={labelledBy}
        aria-label={labelledBy === undefined ? ariaLabel : undefined}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={open && active >= 0 ? optionId(active) : undefined}
        onClick={() => (open ? close() : openAt(Math.max(0, chosen)))}
        onKeyDown={onKeyDown}
        onBlur={close}
        className={`flex items-center gap-2 text-left outline-none focus:border-[var(--thread)] ${className}`}
      >
        {/* As wide as its longest option, as a native choice is, so choosing does not move what follows.
            The widths come from unseen copies drawn by the style sheet, outside the control's text. */}
        <span className="grid min-w-0 flex-1">
          {options.map((option, index) => (
            <span
              key={index}
              aria-hidden="true"
              data-label={option.label}
              className="invisible h-0 truncate [grid-area:1/1] before:content-[attr(data-label)]"
            />
          ))}
          <span className="truncate [grid-area:1/1]">
            <bdi>{shown}</bdi>
          </span>
        </span>
        <svg aria-hidden="true" width="10" height="6" viewBox="0 0 10 6" className="shrink-0">
          <path d="M1 1l4 4 4-4" fill="none" stroke="#888888" strokeWidth="1.5" />
        </svg>
      </button>
      {open && (
        <ul
          ref={listRef}
          id={listId}
          role="listbox"
          tabIndex={-1}
          aria-labelledby={labelledBy}
          aria-label={labelledBy === undefined ? ariaLabel : undefined}
          // The focus stays on the button, so its keys keep working.
          onMouseDown={(event) => event.preventDefault()}
          style={{ visibility: 'hidden' }}
          className={`fixed left-0 top-0 z-(--layer-popup) overflow-y-auto ${PAGE_SCROLL_BAR} rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] py-1 text-[var(--ink)] shadow-[0_10px_24px_-12px_rgba(33,31,26,0.45)] ${listClassName}`}
        >
          {options.map((option, index) => (
            <li
              key={`${index}:${option.value}`}
              id={optionId(index)}
              role="option"
              // Selection follows the option the user moves to, so it is announced.
              aria-selected={index === active}
              onMouseMove={() => index !== active && setActive(index)}
              onClick={() => choose(index)}
              className={`cursor-pointer px-3 py-1.5 [overflow-wrap:anywhere] ${index === active ? 'bg-[var(--paper)]' : ''} ${index === chosen ? 'font-semibold' : ''}`}
            >
              <bdi>{option.label}</bdi>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}
