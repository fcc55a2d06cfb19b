import { useMemo, useRef, useState, type ChangeEvent } from 'react';
import { isDeleted, useAppStore, type Entity, type Lang } from '../../store';
import { translateKey } from '../../texts';
import { detailBlocks } from './detailBlocks';
import { addRecordImage, deleteRecord } from './detailActions';
import { DeleteConfirmation, Header, Section } from './DetailSections';
import { ImageGallery } from './ImageGallery';
import { PictureIcon } from '../shared/icons';
import { useChipClicks } from './useChipClicks';
import { modalOpens, openFileChooser } from '../shared/modalOpening';

export interface DetailPanelProps {
  /** Asks the root to close the panel and open the editor on this record. */
  onEdit: (entity: Entity) => void;
}

/**
 * The file chooser row: a button in the page's style that opens the web
 * view's file chooser of a hidden file field (the field's own button is
 * drawn by the engine, in the engine's language). It names its own act, so it
 * is not taken for the sidebar's data import.
 */
function ImageChooser({ onChoose, lang }: { onChoose: (event: ChangeEvent<HTMLInputElement>) => void; lang: Lang }) {
  const field = useRef<HTMLInputElement>(null);
  return (
    <div className="border-b border-dashed border-[var(--hairline)] px-[28px] py-[12px]">
      <input ref={field} type="file" accept="image/*" onChange={onChoose} className="hidden" />
      <button
        type="button"
        data-testid="choose-image"
        // The row opens from the add tile: the chooser is the next step.
        autoFocus
        onClick={() => openFileChooser(field.current)}
        className="flex items-center gap-[8px] rounded-[3px] border border-[var(--hairline)] bg-[var(--paper)] px-[12px] py-[6px] text-[12.5px] text-[var(--ink-soft)] transition-colors hover:border-[var(--ink)] hover:text-[var(--ink)]"
      >
        <PictureIcon size={14} />
        {translateKey('detail.chooseImage', lang)}
      </button>
    </div>
  );
}

/** The shown record's blocks. Mounted afresh for each record, so its confirmation and chooser start closed. */
function RecordDetails({ record, onEdit }: { record: Entity; onEdit: (entity: Entity) => void }) {
  const entities = useAppStore((s) => s.entities);
  const links = useAppStore((s) => s.links);
  const lang = useAppStore((s) => s.lang);
  const [confirming, setConfirming] = useState(false);
  const [choosing, setChoosing] = useState(false);
  // Shown on while its delete runs (from here or the map): then it can no
  // longer be edited or given images (they would write it back), nor deleted twice.
  const deleting = useAppStore((s) => isDeleted(s.deletions, record.id));
  const notDeleting = () => !isDeleted(useAppStore.getState().deletions, record.id);
  const blocks = useMemo(() => detailBlocks(record, entities, links, lang), [record, entities, links, lang]);

  const onChoose = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.currentTarget.files?.[0];
    const user = useAppStore.getState().auth.user;
    if (!file || !user) return;
    void addRecordImage(file, user.id, record).finally(() => setChoosing(false));
  };

  return (
    <>
      {blocks.map((block) => {
        // Stable while other blocks come and go, so the gallery keeps its open image.
        const key = block.kind === 'row' ? block.field : block.kind;
        switch (block.kind) {
          case 'header':
            return (
              <Header
                key={key}
                block={block}
                editDisabled={deleting}
                lang={lang}
                onEdit={() => {
                  if (notDeleting()) onEdit(record);
                }}
                onDelete={() => {
                  modalOpens();
                  setConfirming(true);
                }}
              />
            );
          case 'images':
            return (
              <div key={key}>
                <ImageGallery images={block.images} addDisabled={deleting} onAdd={() => setChoosing(notDeleting())} />
                {choosing && <ImageChooser onChoose={onChoose} lang={lang} />}
              </div>
            );
          default:
            return <Section key={key} block={block} />;
        }
      })}
      {confirming && (
        <DeleteConfirmation
          text={translateKey('detail.deleteConfirm', lang)}
          confirm={translateKey('detail.delete', lang)}
          cancel={translateKey('detail.cancel', lang)}
          onConfirm={() => {
            if (!notDeleting()) return;
            setChoosing(false);
            // A delete the host refused leaves the record shown, without the confirmation.
            void deleteRecord(record.id).then((deleted) => {
              if (!deleted) setConfirming(false);
            });
          }}
          onCancel={() => setConfirming(false)}
        />
      )}
    </>
  );
}

/**
 * The selected record in a panel that slides in from the right over a scrim.
 * A blank record (the editor's new-record request) leaves both closed. While
 * the panel is in the layout, a click on any body chip in the page selects
 * the record it names.
 */
export function DetailPanel({ onEdit }: DetailPanelProps) {
  useChipClicks();
  const selected = useAppStore((s) => s.selectedEntity);
  if (!selected) return null;
  const open = selected.id !== '';
  return (
    <>
      <div className={open ? 'scrim open' : 'scrim'} onClick={() => useAppStore.getState().setSelectedEntity(null)} />
      <aside className={open ? 'detail-panel open' : 'detail-panel'} data-testid="detail-panel">
        {open && <RecordDetails key={selected.id} record={selected} onEdit={onEdit} />}
      </aside>
    </>
  );
}
