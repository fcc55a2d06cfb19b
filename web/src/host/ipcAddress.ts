// The host answers commands on its own origin; the header is what a form or a
// no-cors request cannot set, so the host admits only calls that carry it.
export const IPC_BASE_URL = 'quorvane://localhost/ipc/';
export const IPC_HEADER = 'X-Quorvane-IPC';
