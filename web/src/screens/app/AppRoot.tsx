import { useCallback, useEffect, useRef, useState } from 'react';
import { applyThemeClass, useAppStore, type Entity } from '../../store';
import { AppErrorBoundary } from './AppErrorBoundary';
import { AuthScreen } from '../auth/AuthScreen';
import { LoadingScreen } from './LoadingScreen';
import { Workspace, type EditorState } from '../workspace/Workspace';
import { afterSignIn, dropPendingLoads, loadUniverseData, restoreSession } from './sessionFlow';

const EDITOR_CLOSED: EditorState = { open: false, editEntity: null, presetType: 'character' };

function Screens() {
  const loading = useAppStore((s) => s.auth.loading);
  const user = useAppStore((s) => s.auth.user);
  const universeId = useAppStore((s) => (s.currentUniverse ? s.currentUniverse.id : null));
  const selectedEntity = useAppStore((s) => s.selectedEntity);
  const [editor, setEditor] = useState<EditorState>(EDITOR_CLOSED);

  const restored = useRef(false);
  useEffect(() => {
    if (restored.current) return;
    restored.current = true;
    void restoreSession();
  }, []);

  // Whenever the user or the current universe changes. Without both nothing is
  // loaded, and answers still on their way (after a log-out) are dropped.
  useEffect(() => {
    if (user && universeId !== null) void loadUniverseData(universeId);
    else dropPendingLoads();
  }, [user, universeId]);

  // A log-out closes an open editor, so the next sign-in starts without one.
  useEffect(() => {
    if (!user) setEditor(EDITOR_CLOSED);
  }, [user]);

  // A blank record with an empty id in the selection asks for the editor in new
  // mode. The editor is modal: a request while it is open changes nothing.
  useEffect(() => {
    if (selectedEntity && selectedEntity.id === '') {
      const presetType = selectedEntity.type;
      setEditor((current) => (current.open ? current : { open: true, editEntity: null, presetType }));
    }
  }, [selectedEntity]);

  const onEditRequest = useCallback((entity: Entity) => {
    useAppStore.getState().setSelectedEntity(null);
    setEditor({ open: true, editEntity: entity, presetType: entity.type });
  }, []);

  const onEditorClose = useCallback(() => {
    setEditor(EDITOR_CLOSED);
    useAppStore.getState().setSelectedEntity(null);
  }, []);

  if (loading) return <LoadingScreen />;
  if (user) return <Workspace editor={editor} onEditRequest={onEditRequest} onEditorClose={onEditorClose} />;
  return <AuthScreen onLogin={(signedIn) => void afterSignIn(signedIn)} />;
}

/**
 * The page's root. Its own element carries the page's language, so upper-cased
 * captions follow English rules in English; the document keeps "tr".
 */
export function AppRoot() {
  const theme = useAppStore((s) => s.theme);
  const lang = useAppStore((s) => s.lang);
  useEffect(() => applyThemeClass(theme), [theme]);
  return (
    <div lang={lang} className="h-screen w-full">
      <AppErrorBoundary>
        <Screens />
      </AppErrorBoundary>
    </div>
  );
}
