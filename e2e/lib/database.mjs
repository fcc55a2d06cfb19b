// Reading the program's database file with the sqlite3 command-line shell, and
// holding it locked from another process.
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';

import { own, stop } from './processes.mjs';

export function query(databasePath, sql) {
  const out = execFileSync('sqlite3', ['-readonly', '-json', databasePath, sql], { encoding: 'utf8', timeout: 15_000 });
  return out.trim() === '' ? [] : JSON.parse(out);
}

// Another process holds the database's write lock (an exclusive transaction
// left open) until `release`: every write of the program waits its busy time
// and is then refused. Reading goes on (write-ahead log).
export async function holdDatabaseLocked(databasePath) {
  const shell = spawn('sqlite3', [databasePath], { stdio: ['pipe', 'pipe', 'pipe'] });
  own(shell);
  let [out, errors] = ['', ''];
  shell.stdout.on('data', (chunk) => {
    out += chunk;
  });
  shell.stderr.on('data', (chunk) => {
    errors += chunk;
  });
  // The program may be writing: wait for it as long as it would wait for us.
  shell.stdin.write(".timeout 10000\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
  const deadline = Date.now() + 20_000;
  while (!out.includes('held') || errors !== '') {
    if (errors !== '' || shell.exitCode !== null || Date.now() > deadline) {
      await stop(shell);
      throw new Error(`the database could not be locked: ${errors}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return {
    async release() {
      if (shell.exitCode !== null) return;
      const exited = once(shell, 'exit');
      shell.stdin.end('ROLLBACK;\n.quit\n');
      const timer = setTimeout(() => shell.kill('SIGKILL'), 5_000);
      await exited;
      clearTimeout(timer);
    },
  };
}
