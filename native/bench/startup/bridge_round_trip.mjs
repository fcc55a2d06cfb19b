// Command bridge benchmark: the median round trip of get_session from the real
// page through the custom-scheme channel and back, measured inside the page.
// The page's clock counts whole milliseconds, so calls are timed in batches of
// ten and each batch gives one per-call figure.
// Usage: QUORVANE_AUTOMATION_BIN=<quorvane-automation> node bridge_round_trip.mjs [calls]
import { launchApp, makeProfile, startDisplay } from '../../../e2e/lib/app.mjs';

const calls = Number(process.argv[2] ?? 500);
const screen = await startDisplay();
const profile = makeProfile('quorvane-bench-');
const app = await launchApp(screen.display, profile);
try {
  const result = await app.session.executeAsync(
    `const [calls, done] = arguments;
     const once = async () => {
       const response = await fetch('quorvane://localhost/ipc/get_session', {
         method: 'POST',
         headers: { 'X-Quorvane-IPC': '1', 'Content-Type': 'application/json' },
         body: '{}',
       });
       if (response.status !== 200) throw new Error('get_session answered ' + response.status);
       return response.json();
     };
     (async () => {
       for (let i = 0; i < 20; i += 1) await once(); // warm-up
       const times = [];
       for (let batch = 0; batch < calls / 10; batch += 1) {
         const start = performance.now();
         for (let i = 0; i < 10; i += 1) await once();
         times.push((performance.now() - start) / 10);
       }
       times.sort((a, b) => a - b);
       done({ median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)],
              min: times[0], max: times[times.length - 1] });
     })().catch((error) => done({ error: String(error) }));`,
    calls,
  );
  if (result.error) throw new Error(result.error);
  console.log(`get_session round trip over ${calls} calls, per call in batches of 10 (ms): min ${result.min.toFixed(2)}, ` +
    `p95 ${result.p95.toFixed(2)}, max ${result.max.toFixed(2)}`);
  console.log(`median get_session round trip: ${result.median.toFixed(2)} ms`);
} finally {
  await app.close();
  await profile.remove();
  await screen.stop();
}
