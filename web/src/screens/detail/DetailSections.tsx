// The blocks of the detail panel, one component per kind of block.
import type { ReactNode } from 'react';
import { renderMentions } from '../../mentions';
import type { Lang } from '../../store';
import { translateKey } from '../../texts';
import { revealWhenShown } from '../shared/reveal';
import { TagChips } from '../shared/TagChips';
import type { DetailBlock, RecordRef } from './detailBlocks';
import { selectRecord } from './detailActions';

const RULE = 'border-b border-dashed border-[var(--hairline)]';
const SMALL_CAPS = 'font-mono text-[10.5px] uppercase text-[var(--ink-soft)]';
const ROUND_BUTTON = 'flex h-[26px] w-[26px] items-center justify-center rounded-full border border-[var(--hairline)] bg-[var(--paper)] text-[13px] transition-colors';

/**
 * A record named inside a line of text. It flows as text, so a long name
 * wraps within the line instead of dropping below what precedes it (a
 * button would keep it in one box); it takes the focus and Enter or Space
 * like a button. The name is isolated for direction.
 */
function RecordChip({ record }: { record: RecordRef }) {
  const select = () => selectRecord(record.id);
  return (
    <span
      role="button"
      tabIndex={0}
      className="link-chip rounded-[2px]"
      onClick={select}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        select();
      }}
    >
      @<bdi>{record.name}</bdi>
    </span>
  );
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className={`flex gap-[10px] px-[28px] py-[12px] ${RULE}`}>
      <div className={`w-[105px] shrink-0 pt-[2px] ${SMALL_CAPS}`}>{label}</div>
      <div className="min-w-0 flex-1 text-[13px]">{children}</div>
    </div>
  );
}

interface HeaderProps {
  block: Extract<DetailBlock, { kind: 'header' }>;
  editDisabled: boolean;
  onEdit: () => void;
  onDelete: () => void;
  lang: Lang;
}

export function Header({ block, editDisabled, onEdit, onDelete, lang }: HeaderProps) {
  return (
    <div className={`relative px-[28px] pb-[20px] pt-[26px] ${RULE}`}>
      <div className="absolute right-[20px] top-[18px] flex gap-[6px]">
        <button
          type="button"
          onClick={onEdit}
          disabled={editDisabled}
          aria-label={translateKey('entry.editRecord', lang)}
          className={`${ROUND_BUTTON} text-[var(--ink)] enabled:hover:border-[var(--ink)] disabled:opacity-40`}
        >
          ✎
        </button>
        <button
          type="button"
          onClick={onDelete}
          aria-label={translateKey('detail.delete', lang)}
          className={`${ROUND_BUTTON} text-[var(--thread)] hover:border-[var(--thread)]`}
        >
          ✕
        </button>
      </div>
      <div className="pr-[64px] font-mono text-[10px] uppercase tracking-[0.12em] text-[var(--thread)]">{block.caption}</div>
      <h2 className="mt-[6px] font-fraunces text-[30px] font-bold leading-tight">{block.name}</h2>
      {block.alias !== null && (
        <div className="mt-[4px] font-fraunces text-[14px] italic text-[var(--ink-soft)]">
          {block.alias.caption} "<bdi>{block.alias.name}</bdi>"
        </div>
      )}
    </div>
  );
}

function Relationships({ block }: { block: Extract<DetailBlock, { kind: 'relationships' }> }) {
  return (
    <div className={`px-[28px] py-[14px] ${RULE}`}>
      <div className={`mb-[8px] ${SMALL_CAPS}`}>{block.heading}</div>
      {/* The badge beside one run of text: the chip starts on the badge's line, a long name wraps
          within the run, and the label follows the name on its baseline. */}
      {block.lines.map((line) => (
        <div key={line.key} data-testid="relationship-line" className="grid grid-cols-[auto_minmax(0,1fr)] items-baseline gap-x-[8px] py-[3px] text-[13px]">
          <span
            className="max-w-[140px] rounded-[2px] px-[6px] py-px font-mono text-[11px] uppercase leading-[1.4] text-[var(--card)]"
            style={{ background: line.badgeColor }}
          >
            <bdi>{line.badge}</bdi>
          </span>
          <span>
            <RecordChip record={line.other} />
            {line.label !== '' && (
              <span className="ml-[8px] text-[11.5px] italic text-[var(--ink-soft)]">
                — <bdi>{line.label}</bdi>
              </span>
            )}
          </span>
        </div>
      ))}
    </div>
  );
}

function Backlinks({ block }: { block: Extract<DetailBlock, { kind: 'backlinks' }> }) {
  return (
    <div className="px-[28px] py-[16px]">
      <div className={`mb-[8px] ${SMALL_CAPS}`}>{block.heading}</div>
      {block.backlinks.map((backlink, index) => (
        <button
          key={index}
          type="button"
          onClick={() => selectRecord(backlink.id)}
          className="flex w-full items-center gap-[8px] border-t border-[var(--hairline)] py-[8px] text-left text-[13px] transition-colors hover:text-[var(--thread)]"
        >
          <span className="text-[11px] text-[var(--thread)]">→</span>
          <span className="min-w-0">
            <bdi>{backlink.name}</bdi>
          </span>
        </button>
      ))}
    </div>
  );
}

/** One block below the header; the gallery is the panel's, as it carries the add action. */
export function Section({ block }: { block: Exclude<DetailBlock, { kind: 'header' | 'images' }> }) {
  switch (block.kind) {
    case 'row':
      return <Row label={block.label}>{block.value}</Row>;
    case 'groups':
      return (
        <Row label={block.label}>
          <span className="flex flex-wrap gap-x-[10px] gap-y-[2px]">
            {block.members.map((member, index) => (
              <RecordChip key={index} record={member} />
            ))}
          </span>
        </Row>
      );
    case 'relationships':
      return <Relationships block={block} />;
    case 'tags':
      return (
        <Row label={block.label}>
          <TagChips tags={block.tags} />
        </Row>
      );
    case 'body':
      return (
        <div className="px-[28px] py-[18px] text-[14.5px] leading-[1.7] text-[var(--ink)]">
          {renderMentions(block.body, block.names)}
        </div>
      );
    case 'backlinks':
      return <Backlinks block={block} />;
  }
}

// The panel's last block: it may appear below the fold, so it scrolls into view.
export function DeleteConfirmation({ text, confirm, cancel, onConfirm, onCancel }: { text: string; confirm: string; cancel: string; onConfirm: () => void; onCancel: () => void }) {
  return (
    <div
      ref={revealWhenShown}
      data-testid="delete-confirmation"
      className="mx-[28px] my-[18px] rounded-[3px] border border-[var(--thread)] p-[14px]"
    >
      <p className="text-[13px]">{text}</p>
      <div className="mt-[12px] flex gap-[8px]">
        <button type="button" onClick={onConfirm} className="rounded-[3px] bg-[var(--thread)] px-[12px] py-[5px] text-[12.5px] font-semibold text-[var(--card)] hover:bg-[var(--thread-soft)]">
          {confirm}
        </button>
        <button type="button" onClick={onCancel} className="rounded-[3px] border border-[var(--hairline)] px-[12px] py-[5px] text-[12.5px] hover:border-[var(--ink)]">
          {cancel}
        </button>
      </div>
    </div>
  );
}
