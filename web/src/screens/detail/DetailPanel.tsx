import { useMemo, useRef, useState, type ChangeEvent } from 'react';
import { useAppStore, type Entity } from '../../store';
import { translateKey } from '../../texts';
import { detailBlocks } from './detailBlocks';
import { addRecordImage, deleteRecord } from './detailActions';
import { DeleteConfirmation, Header, Section } from './DetailSections';
import { ImageGallery } from './ImageGallery';
import { useChipClicks } from './useChipClicks';

export interface DetailPanelProps {
  /** Asks the root to close the panel and open the editor on this record. */
  onEdit: (entity: Entity) => void;
}

function ImageChooser({ onChoose }: { onChoose: (event: ChangeEvent<HTMLInputElement>) => void }) {
  return (
    <div className="border-b border-dashed border-[var(--hairline)] px-[28px] py-[12px]">
      <input type="file" accept="image/*" onChange={onChoose} className="w-full text-[12px] text-[var(--ink-soft)]" />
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
  // A second "delete" while the first still waits for the backend would journal and send it twice.
  const deleting = useRef(false);
  const blocks = useMemo(() => detailBlocks(record, entities, links, lang), [record, entities, links, lang]);

  const onChoose = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.currentTarget.files?.[0];
    const user = useAppStore.getState().auth.user;
    if (!file || !user) return;
    void addRecordImage(file, user.id, record.id).finally(() => setChoosing(false));
  };

  return (
    <>
      {blocks.map((block) => {
        // Stable while other blocks come and go, so the gallery keeps its open image.
        const key = block.kind === 'row' ? block.field : block.kind;
        switch (block.kind) {
          case 'header':
            return <Header key={key} block={block} onEdit={() => onEdit(record)} onDelete={() => setConfirming(true)} />;
          case 'images':
            return (
              <div key={key}>
                <ImageGallery images={block.images} onAdd={() => setChoosing(true)} />
                {choosing && <ImageChooser onChoose={onChoose} />}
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
            if (deleting.current) return;
            deleting.current = true;
            void deleteRecord(record.id);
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
