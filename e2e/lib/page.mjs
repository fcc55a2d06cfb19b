// Calling the host from inside the real page, the way the page's own invoke
// does: POST to the command channel; 200 resolves with the parsed answer, any
// other status rejects with the parsed refusal (a JSON string).

// Defines `call(command, args)` in the page; it answers { fulfilled, value, status }
// or { fulfilled: false, reason, reasonType, status } and never rejects.
const CALL_IN_PAGE = `
  const call = (command, args) => fetch('quorvane://localhost/ipc/' + encodeURIComponent(command), {
    method: 'POST',
    headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
    body: JSON.stringify(args ?? {}),
  }).then(async (response) => {
    const text = await response.text();
    let value;
    try { value = JSON.parse(text); } catch { value = text; }
    if (response.status === 200) return { fulfilled: true, value, status: response.status };
    return { fulfilled: false, reason: value, reasonType: typeof value, status: response.status };
  }, (error) => ({ fulfilled: false, reason: String(error), reasonType: 'network', status: 0 }));
`;

// The outcome of one call, as `call` answers it.
export function invokeInPage(session, command, args) {
  return session.executeAsync(
    `${CALL_IN_PAGE}
     const [command, args, done] = arguments;
     call(command, args).then(done);`,
    command,
    args ?? null,
  );
}

// Starts a call and leaves its outcome ({ fulfilled, value } or { fulfilled:
// false, reason }) in window.__qvCalls[id], for calls that wait for a native
// dialog while the test answers it from outside.
export function startInvokeInPage(session, id, command, args) {
  return session.execute(
    `${CALL_IN_PAGE}
     const [id, command, args] = arguments;
     window.__qvCalls = window.__qvCalls || {};
     call(command, args).then(({ fulfilled, value, reason }) => {
       window.__qvCalls[id] = fulfilled ? { fulfilled, value } : { fulfilled, reason };
     });`,
    id,
    command,
    args,
  );
}

export function callOutcome(session, id) {
  return session.execute('return (window.__qvCalls || {})[arguments[0]] || null', id);
}

// Sends [command, args] pairs one after the other from inside the page, each
// waiting for the one before; answers how many were refused and the first
// refusal. For putting many records in place quickly.
export function invokeManyInPage(session, calls) {
  return session.executeAsync(
    `${CALL_IN_PAGE}
     const [calls, done] = arguments;
     (async () => {
       let refused = 0, first = null;
       for (const [command, args] of calls) {
         const outcome = await call(command, args);
         if (!outcome.fulfilled) { refused += 1; first ??= [command, outcome.reason]; }
       }
       done({ refused, first });
     })();`,
    calls,
  );
}
