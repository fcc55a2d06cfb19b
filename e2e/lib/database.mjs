// Reading the program's database file with the sqlite3 command-line shell.
import { execFileSync } from 'node:child_process';

export function query(databasePath, sql) {
  const out = execFileSync('sqlite3', ['-readonly', '-json', databasePath, sql], { encoding: 'utf8', timeout: 15_000 });
  return out.trim() === '' ? [] : JSON.parse(out);
}
