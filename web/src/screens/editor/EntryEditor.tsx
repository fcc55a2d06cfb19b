import { useId, useRef, useState, type FormEvent } from 'react';
import { useAppStore, type Entity } from '../../store';
import { translateKey } from '../../texts';
import { BodyField } from './BodyField';
import { BLANK_FIELDS, fieldsOf, statusChoices, statusLabel, tagsTextOf, type TypeFields } from './editorFields';
import { FIELD_CLASS, FieldLabel } from './FieldLabel';
import { RelationshipEditor } from './RelationshipEditor';
import { saveRecord } from './saveRecord';
import { TypeChoice } from './TypeChoice';
import { revealBelowHeader } from './revealField';
import { revealWhenShown } from '../shared/reveal';
import { useRelationshipRows } from './useRelationshipRows';
import { useSaving } from './useSaving';
import { useModalKeyboard } from '../shared/useModalKeyboard';
import { DropDown } from '../shared/DropDown';
import { withReason } from '../shared/notice';

export interface EntryEditorProps {
  onClose: () => void;
  /** The record to edit, or null for a new record. */
  editEntity: Entity | null;
  /** The type a new record starts with. */
  presetType: string;
}

// The controls of a slow save's form, switched off: soft ink under a busy
// pointer; the chosen type keeps its colours.
const SLOW_SAVE_FIELDS = '[&_:disabled]:cursor-progress [&_:disabled:not([aria-pressed=true])]:text-[var(--ink-soft)]';

/** The modal form that creates a record in the current universe or edits one. */
export function EntryEditor({ onClose, editEntity, presetType }: EntryEditorProps) {
  const lang = useAppStore((s) => s.lang);
  const entities = useAppStore((s) => s.entities);
  const links = useAppStore((s) => s.links);
  const t = (key: string) => translateKey(key, lang);
  const ids = useId();
  const editedId = editEntity ? editEntity.id : null;

  const { saving, slow, refusal, close, unlessSaving, save } = useSaving(onClose);

  const [type, setType] = useState(() => (editEntity ? editEntity.type : presetType));
  const [name, setName] = useState(() => (editEntity ? editEntity.name : ''));
  const [fields, setFields] = useState<TypeFields>(() => (editEntity ? fieldsOf(editEntity) : BLANK_FIELDS));
  const [tagsText, setTagsText] = useState(() => (editEntity ? tagsTextOf(editEntity) : ''));
  const [body, setBody] = useState(() => (editEntity && typeof editEntity.body === 'string' ? editEntity.body : ''));
  const [rows, setRows] = useRelationshipRows(editedId, links, entities);
  const dialog = useRef<HTMLDivElement>(null);
  useModalKeyboard(dialog);

  // A new record goes to the universe that is current now, whatever is shown when it is saved.
  const [openedIn] = useState(() => useAppStore.getState().currentUniverse?.id ?? '');

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void save(() => saveRecord({ type, name, fields, tagsText, body, rows }, { edited: editEntity, openedIn }));
  };

  const setField = (key: keyof TypeFields) => unlessSaving((value: string) => setFields((current) => ({ ...current, [key]: value })));
  const textField = (key: keyof TypeFields, label: string) => (
    <div>
      <FieldLabel htmlFor={`${ids}-${key}`}>{t(label)}</FieldLabel>
      <input id={`${ids}-${key}`} type="text" value={fields[key]} onChange={(event) => setField(key)(event.target.value)} className={FIELD_CLASS} />
    </div>
  );

  return (
    <div className="fixed inset-0 z-(--layer-editor) flex items-center justify-center bg-[rgba(33,31,26,0.35)] p-6">
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${ids}-title`}
        className="max-h-[90vh] w-full max-w-[580px] overflow-y-auto rounded-[3px] border border-[var(--hairline)] bg-[var(--card)] shadow-[0_30px_80px_-20px_rgba(33,31,26,0.5)]"
      >
        <header className="sticky top-0 z-10 flex items-center justify-between border-b border-[var(--hairline)] bg-[var(--card)] px-6 py-4">
          <h3 id={`${ids}-title`} className="font-fraunces text-[20px] font-bold">
            {t(editEntity ? 'entry.editRecord' : 'entry.newRecord')}
          </h3>
          <button
            type="button"
            onClick={close}
            aria-label={t('entry.cancel')}
            className="flex h-[28px] w-[28px] items-center justify-center rounded-full border border-[var(--hairline)] text-[13px] text-[var(--ink-soft)] hover:text-[var(--ink)]"
          >
            ✕
          </button>
        </header>
        <form onSubmit={submit} aria-busy={saving} className={`flex flex-col gap-4 px-6 pb-6 pt-5 ${slow ? 'cursor-progress' : ''}`}>
          <fieldset disabled={slow} className={`contents ${slow ? SLOW_SAVE_FIELDS : ''}`}>
            {!editEntity && (
              <div>
                <FieldLabel>{t('entry.type')}</FieldLabel>
                <TypeChoice value={type} lang={lang} onChange={unlessSaving(setType)} />
              </div>
            )}
            <div>
              <FieldLabel htmlFor={`${ids}-name`}>{t('entry.name')}</FieldLabel>
              <input
                id={`${ids}-name`}
                type="text"
                required
                autoFocus
                value={name}
                onChange={(event) => unlessSaving(setName)(event.target.value)}
                onInvalid={(event) => revealBelowHeader(event.currentTarget)}
                className={FIELD_CLASS}
              />
            </div>
            {type === 'character' && (
              <>
                <div>
                  <FieldLabel htmlFor={`${ids}-status`} id={`${ids}-status-label`}>
                    {t('entry.status')}
                  </FieldLabel>
                  <DropDown
                    id={`${ids}-status`}
                    labelledBy={`${ids}-status-label`}
                    value={fields.status}
                    options={statusChoices(editEntity).map((status) => ({ value: status, label: statusLabel(status, lang) }))}
                    onChange={setField('status')}
                    className={FIELD_CLASS}
                    listClassName="text-[14px]"
                  />
                </div>
                {textField('aliases', 'entry.aliases')}
              </>
            )}
            {type === 'faction' && textField('hierarchyNotes', 'entry.hierarchy')}
            {type === 'lore' && (
              <>
                {textField('category', 'entry.category')}
                {textField('weaknesses', 'entry.weaknesses')}
              </>
            )}
            <div>
              <FieldLabel htmlFor={`${ids}-tags`}>{t('entry.tags')}</FieldLabel>
              <input id={`${ids}-tags`} type="text" value={tagsText} onChange={(event) => unlessSaving(setTagsText)(event.target.value)} className={FIELD_CLASS} />
            </div>
            <div className="border-t border-dashed border-[var(--hairline)] pt-4">
              <FieldLabel>{t('entry.relationships')}</FieldLabel>
              <RelationshipEditor rows={rows} onRowsChange={unlessSaving(setRows)} entities={entities} editedId={editedId} lang={lang} />
            </div>
            <div>
              <FieldLabel htmlFor={`${ids}-body`}>{t('entry.body')}</FieldLabel>
              <BodyField id={`${ids}-body`} value={body} onChange={unlessSaving(setBody)} entities={entities} editedId={editedId} lang={lang} />
            </div>
          </fieldset>
          {refusal !== null && (
            <p
              ref={revealWhenShown}
              role="alert"
              data-testid="save-refusal"
              className="break-words rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-3 py-2 text-[13px] text-[var(--thread)]"
            >
              {withReason('entry.saveFailed', refusal, lang)}
            </p>
          )}
          <div className="flex gap-2 pt-1">
            <button
              type="submit"
              disabled={saving}
              className="flex-1 rounded-[3px] bg-[var(--ink)] px-4 py-2.5 text-[13.5px] font-semibold text-[var(--card)] transition-colors enabled:hover:bg-[var(--thread)] disabled:cursor-progress disabled:opacity-60"
            >
              {t(editEntity ? 'entry.update' : 'entry.create')}
            </button>
            <button
              type="button"
              onClick={close}
              className="rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-4 py-2.5 text-[13.5px] text-[var(--ink-soft)]"
            >
              {t('entry.cancel')}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}
