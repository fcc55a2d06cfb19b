// The benchmarks' set-up: the program in a fresh profile (and with the given
// environment) with the benchmark account registered on the sign-in card, and
// a folder for files; all of it ended and removed afterwards. Answers what
// the body answers.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchApp, makeProfile, startDisplay } from '../lib/app.mjs';
import { mainWindow } from '../lib/ui.mjs';
import { signUp } from '../lib/workspace.mjs';

export async function withSignedInApp(commandTimeoutMs, body, { env = {} } = {}) {
  const screen = await startDisplay();
  const profile = makeProfile('quorvane-bench-');
  const folder = mkdtempSync(path.join(os.tmpdir(), 'quorvane-bench-file-'));
  let app;
  try {
    app = await launchApp(screen.display, profile, { env });
    const { session } = app;
    session.commandTimeoutMs = commandTimeoutMs;
    const mainId = await mainWindow(app);
    await signUp(session, 'bench@quorvane.test');
    return await body({ session, screen, profile, folder, mainId });
  } finally {
    try {
      await app?.close();
    } finally {
      rmSync(folder, { recursive: true, force: true });
      await profile.remove();
      await screen.stop();
    }
  }
}
