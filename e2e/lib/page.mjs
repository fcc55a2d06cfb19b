// Calling the host from inside the real page, the way the page's own invoke
// does: POST to the command channel; 200 resolves with the parsed answer, any
// other status rejects with the parsed refusal (a JSON string).

const INVOKE_IN_PAGE = `
  const [command, args, done] = arguments;
  fetch('quorvane://localhost/ipc/' + encodeURIComponent(command), {
    method: 'POST',
    headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
    body: JSON.stringify(args ?? {}),
  }).then(async (response) => {
    const text = await response.text();
    let value;
    try { value = JSON.parse(text); } catch { value = text; }
    if (response.status === 200) done({ fulfilled: true, value, status: response.status });
    else done({ fulfilled: false, reason: value, reasonType: typeof value, status: response.status });
  }, (error) => done({ fulfilled: false, reason: String(error), reasonType: 'network', status: 0 }));
`;

// { fulfilled, value } or { fulfilled: false, reason, reasonType, status }.
export function invokeInPage(session, command, args) {
  return session.executeAsync(INVOKE_IN_PAGE, command, args ?? null);
}

// Starts a call and leaves its outcome in window.__qvCalls[id], for calls that
// wait for a native dialog while the test answers it from outside.
export function startInvokeInPage(session, id, command, args) {
  return session.execute(
    `const [id, command, args] = arguments;
     window.__qvCalls = window.__qvCalls || {};
     fetch('quorvane://localhost/ipc/' + encodeURIComponent(command), {
       method: 'POST',
       headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
       body: JSON.stringify(args),
     }).then(async (response) => {
       const value = JSON.parse(await response.text());
       window.__qvCalls[id] = response.status === 200 ? { fulfilled: true, value } : { fulfilled: false, reason: value };
     }, (error) => { window.__qvCalls[id] = { fulfilled: false, reason: String(error) }; });`,
    id,
    command,
    args,
  );
}

export function callOutcome(session, id) {
  return session.execute('return (window.__qvCalls || {})[arguments[0]] || null', id);
}
