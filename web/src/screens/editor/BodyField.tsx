import { useLayoutEffect, useRef, useState, type SyntheticEvent } from 'react';
import type { Entity, Lang } from '../../store';
import { insertMention, mentionQueryAt, type MentionQuery } from '../../mentions';
import { FIELD_CLASS } from './FieldLabel';
import { RecordOptions } from './RecordOptions';
import { mentionMatches } from './relationshipRows';
import { revealInDialog } from './revealField';

interface BodyFieldProps {
  id: string;
  value: string;
  onChange: (body: string) => void;
  entities: readonly Entity[];
  editedId: string | null;
  lang: Lang;
}

/**
 * The body text with "@" completion: a click on a match writes a mention
 * token at the caret. The list lies just below the field; the editor scrolls
 * so that the whole list is in view when it opens or grows.
 */
export function BodyField({ id, value, onChange, entities, editedId, lang }: BodyFieldProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const [mention, setMention] = useState<MentionQuery | null>(null);
  const matches = mention ? mentionMatches(entities, mention.query, editedId) : [];

  useLayoutEffect(() => {
    if (list.current) revealInDialog(list.current);
  }, [matches.length]);

  // After every input and key release: the list follows the text before the caret.
  const follow = (event: SyntheticEvent<HTMLTextAreaElement>) => {
    const area = event.currentTarget;
    setMention(mentionQueryAt(area.value, area.selectionStart));
  };

  const choose = (record: Entity) => {
    if (!mention) return;
    const text = insertMention(value, record.id, record.name, mention.caret);
    // The caret goes right after the token: what stood after the caret follows it unchanged.
    const caret = text.length - (value.length - mention.caret);
    onChange(text);
    setMention(null);
    setTimeout(() => {
      const area = field.current;
      if (!area) return;
      area.focus();
      area.setSelectionRange(caret, caret);
    }, 0);
  };

  return (
    <div className="relative">
      <textarea
        id={id}
        ref={field}
        rows={6}
        value={value}
        onChange={(event) => {
          onChange(event.target.value);
          follow(event);
        }}
        onKeyUp={follow}
        className={`${FIELD_CLASS} resize-y leading-relaxed`}
      />
      {matches.length > 0 && <RecordOptions ref={list} records={matches} lang={lang} maxHeight={200} onChoose={choose} testId="mention-matches" />}
    </div>
  );
}
