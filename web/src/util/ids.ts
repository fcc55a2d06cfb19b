/** A random version-4 UUID in lower-case hyphenated form. */
export function newUuid(): string {
  return crypto.randomUUID();
}

/** The current time as ISO-8601 UTC with milliseconds and a closing "Z". */
export function nowIso(): string {
  return new Date().toISOString();
}
