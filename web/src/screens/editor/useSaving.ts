import { useEffect, useRef, useState } from 'react';
import type { SaveEnd } from './saveRecord';

// A save that takes longer than this shows the form switched off. Showing it
// at once would repaint the whole form for every quick save, which closes the
// editor before then.
const SLOW_SAVE_MS = 150;

/**
 * One opening of the editor and its save. While the save runs the form takes
 * no change (`unlessSaving` drops it), so what is written is what the form
 * shows; `saving` is set from the submit on, `slow` once the save has taken a
 * moment. The save's end closes the editor only while this opening is still
 * on screen: after "✕" or cancel the user may be in another editor or panel.
 * A save the host refused leaves the editor open with the form as typed and
 * `refusal` holding the host's reason, until the next submit.
 */
export function useSaving(onClose: () => void) {
  const running = useRef(false);
  const [saving, setSaving] = useState(false);
  const [slow, setSlow] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  useEffect(() => {
    if (!saving) return;
    const timer = setTimeout(() => setSlow(true), SLOW_SAVE_MS);
    return () => {
      clearTimeout(timer);
      setSlow(false);
    };
  }, [saving]);

  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const close = () => {
    shown.current = false;
    onClose();
  };

  const unlessSaving =
    <T>(set: (value: T) => void) =>
    (value: T) => {
      if (!running.current) set(value);
    };

  // A second submit while the first is still running would write the record twice.
  const save = async (write: () => Promise<SaveEnd>) => {
    if (running.current) return;
    running.current = true;
    setSaving(true);
    setRefusal(null);
    let end: SaveEnd;
    try {
      end = await write();
    } finally {
      running.current = false;
      setSaving(false);
    }
    if (!shown.current) return;
    if (end.refused) setRefusal(end.reason);
    else onClose();
  };

  return { saving, slow, refusal, close, unlessSaving, save };
}
