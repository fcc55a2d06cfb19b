import { useAppStore, type Entity } from '../../store';
import { isEntityType } from '../../texts';
import { Sidebar } from '../sidebar/Sidebar';
import { TopBar } from './TopBar';
import { RecordGrid } from '../grid/RecordGrid';
import { SyncStatusBar } from './SyncStatusBar';
import { RelationMap } from '../map/RelationMap';
import { DetailPanel } from '../detail/DetailPanel';
import { EntryEditor } from '../editor/EntryEditor';
import { RefusalNotice } from '../shared/RefusalNotice';
import { useOutbox } from './useOutbox';

export interface EditorState {
  open: boolean;
  editEntity: Entity | null;
  /** The type a new record starts with. */
  presetType: string;
}

interface WorkspaceProps {
  editor: EditorState;
  onEditRequest: (entity: Entity) => void;
  onEditorClose: () => void;
}

function ActiveView() {
  const activeView = useAppStore((s) => s.activeView);
  if (activeView === 'graph') return <RelationMap />;
  if (isEntityType(activeView)) return <RecordGrid type={activeView} />;
  return null;
}

/** The signed-in window: sidebar, then the main column with top bar, view and status line. */
export function Workspace({ editor, onEditRequest, onEditorClose }: WorkspaceProps) {
  useOutbox();
  return (
    <div className="flex h-full w-full">
      <Sidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <TopBar />
        <main className="min-h-0 flex-1 overflow-auto">
          <ActiveView />
        </main>
        <SyncStatusBar />
      </div>
      <DetailPanel onEdit={onEditRequest} />
      <RefusalNotice />
      {/* Keyed by what it edits: another opening never inherits this one's form. */}
      {editor.open && (
        <EntryEditor
          key={editor.editEntity ? `edit:${editor.editEntity.id}` : 'new'}
          onClose={onEditorClose}
          editEntity={editor.editEntity}
          presetType={editor.presetType}
        />
      )}
    </div>
  );
}
