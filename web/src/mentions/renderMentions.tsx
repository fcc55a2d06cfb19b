import type { ReactNode } from 'react';
import { mentionSegments } from './mentions';

/**
 * A body's display form: its text as plain text nodes and each token as a
 * chip carrying the record's id. Nothing in the body is read as markup. A
 * chip's name is isolated for direction: a name written right to left, or
 * holding a direction override, cannot reorder the text around the chip.
 */
export function renderMentions(body: string, names: ReadonlyMap<string, string>): ReactNode[] {
  return mentionSegments(body, names).map((segment, index) =>
    segment.kind === 'text' ? (
      segment.text
    ) : (
      <span key={index} className="link-chip" data-entity-id={segment.entityId}>
        @<bdi>{segment.name}</bdi>
      </span>
    ),
  );
}
