import { useState } from 'react';
import { useAppStore, type Universe } from '../../store';
import { translateKey } from '../../texts';

/** The current universe's title; a click opens the menu of the user's universes. */
export function UniverseSwitcher({ onNewUniverse }: { onNewUniverse: () => void }) {
  const currentUniverse = useAppStore((s) => s.currentUniverse);
  const universes = useAppStore((s) => s.universes);
  const lang = useAppStore((s) => s.lang);
  const [menuOpen, setMenuOpen] = useState(false);

  const choose = (universe: Universe) => {
    // Choosing the current one again only closes the menu: the data load keys on the id.
    useAppStore.getState().setCurrentUniverse(universe);
    setMenuOpen(false);
  };

  return (
    <div className="relative">
      <button
        type="button"
        onClick={() => setMenuOpen((open) => !open)}
        className="mx-[20px] block w-[calc(100%-40px)] break-words border-b border-dashed border-[var(--hairline)] pb-2 text-left font-fraunces text-[22px] font-bold leading-tight transition-colors hover:text-[var(--thread)]"
      >
        {currentUniverse ? currentUniverse.name : translateKey('sidebar.noUniverse', lang)}
      </button>
      {menuOpen && (
        <div
          role="menu"
          className="absolute inset-x-0 top-[60px] z-(--layer-popup) overflow-hidden rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] shadow-[0_10px_24px_-10px_rgba(33,31,26,0.35)]"
        >
          {universes.map((universe, index) => {
            const current = currentUniverse !== null && universe.id === currentUniverse.id;
            return (
              <button
                key={`${universe.id}#${index}`}
                type="button"
                role="menuitem"
                onClick={() => choose(universe)}
                className={`focus-inset block w-full truncate px-4 py-2 text-left text-[13.5px] ${
                  current ? 'bg-[var(--paper)] font-semibold text-[var(--ink)]' : 'text-[var(--ink-soft)] hover:text-[var(--ink)]'
                }`}
              >
                {universe.name}
              </button>
            );
          })}
          <button
            type="button"
            role="menuitem"
            onClick={() => {
              setMenuOpen(false);
              onNewUniverse();
            }}
            className="focus-inset block w-full border-t border-[var(--hairline)] px-4 py-2 text-left text-[13.5px] text-[var(--thread)]"
          >
            {translateKey('sidebar.newUniverse', lang)}
          </button>
        </div>
      )}
    </div>
  );
}
