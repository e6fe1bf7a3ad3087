// Time from pressing "Detect PII" to the first highlighted finding on screen,
// in the real host's web view, for a document of about 100 pages; against
// the stand-in backend's own time from the start request to its first batch
// of detections, asked directly over HTTP (the same document, same machine).
// It also prints what no page can beat on this machine: the page's own read of
// the first batch plus one frame that repaints the text in view.
// Runs inside a session bus with an unlocked secret service and an X display
// (bench/run.sh sets them up). Usage: node bench/first_highlight.mjs
import { longDocument } from '../e2e/lib/main_road_documents.js';
import { openListed, startRoadHost, uploadText } from '../e2e/lib/main_road_flows.js';
import { click, find } from '../e2e/lib/main_road_page.js';
import { invoke, waitFor } from '../e2e/lib/host.js';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);
const PAGES = 100;
// The first highlight, painted, against what no page can beat on this machine.
const FLOOR_TARGET = 1.3;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The backend's own time: start request sent -> first detections_batch event
// read, and -> complete.
async function backendFirstBatch(origin, identity, documentId) {
  const started = performance.now();
  const res = await fetch(`${origin}/api/documents/${documentId}/detect?force=true`, {
    method: 'POST',
    headers: { Accept: 'text/event-stream', ...identity },
  });
  if (!res.ok) throw new Error(`detect answered ${res.status}`);
  const decoder = new TextDecoder();
  let buffered = '';
  let firstBatch = null;
  for await (const chunk of res.body) {
    buffered += decoder.decode(chunk, { stream: true });
    if (firstBatch === null && /event: ?detections_batch/.test(buffered)) firstBatch = performance.now() - started;
    if (/event: ?complete/.test(buffered)) break;
  }
  return { firstBatch, complete: performance.now() - started };
}

// Arms the page: the press of the detect button starts the clock, the first
// highlight after the old ones went away (and the frame that paints it) stops
// it. For BENCH_DEBUG it also notes when the old marks went away, when each
// frame began after the press, and the page's performance marks meanwhile
// (a developer's own marks in the page show where the time went).
const ARM = `
  const fh = (window.__firstHighlight = { t0: null, cleared: false, t1: null, painted: null });
  performance.clearMarks();
  const button = [...document.querySelectorAll('button')].find((b) => /^(Detect PII|Re-detect)$/.test(b.textContent.trim()));
  button.addEventListener('click', () => { fh.t0 = performance.now(); fh.cleared = !document.querySelector('mark.veskor-highlight'); }, { capture: true, once: true });
  const observer = new MutationObserver(() => {
    if (fh.t0 === null || fh.t1 !== null) return;
    const mark = document.querySelector('mark.veskor-highlight');
    if (fh.firstMutation === undefined) fh.firstMutation = performance.now() - fh.t0;
    if (!mark) { if (!fh.cleared) fh.clearedAt = performance.now() - fh.t0; fh.cleared = true; }
    else if (fh.cleared) {
      fh.t1 = performance.now();
      fh.marksAtFirst = document.querySelectorAll('mark.veskor-highlight').length;
      observer.disconnect();
      requestAnimationFrame(() => requestAnimationFrame(() => (fh.painted = performance.now())));
    }
  });
  observer.observe(document.body, { childList: true, subtree: true });
  fh.frames = [];
  const tick = (now) => { if (fh.t0 !== null) fh.frames.push(Math.round(now - fh.t0)); if (fh.painted === null) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);`;

// The page's own request for a run, read up to the first batch, while nothing else happens on the page.
const PAGE_FIRST_BATCH = `
  const [url, headers, done] = arguments;
  (async () => {
    const started = performance.now();
    const res = await fetch(url, { method: 'POST', headers: { Accept: 'text/event-stream', ...headers } });
    if (!res.ok || !res.body) throw new Error('the detect request answered ' + res.status);
    const reader = res.body.getReader();
    const decoder = new TextDecoder();
    let buffered = '';
    let firstBatch = null;
    for (;;) {
      const { done: ended, value } = await reader.read();
      if (ended) break;
      buffered += decoder.decode(value, { stream: true });
      if (firstBatch === null && /event: ?detections_batch/.test(buffered)) firstBatch = performance.now() - started;
      if (/event: ?complete/.test(buffered)) break;
    }
    await reader.cancel().catch(() => {});
    done(firstBatch === null ? { error: 'the run ended without a detections batch' } : firstBatch);
  })().catch((error) => done({ error: String(error) }));`;

// Frames in which the whole text in view is painted again: its colour changes
// at the start of a frame, and the next frame's start says how long that one
// took (at least the display's frame interval).
const REPAINT = `
  const [count, done] = arguments;
  const column = document.querySelector('[data-testid=document-scroll] > div');
  const times = [];
  let changedAt = null;
  const step = (now) => {
    if (changedAt !== null) times.push(now - changedAt);
    if (times.length >= count) {
      column.style.color = '';
      done(times);
      return;
    }
    // An idle frame between two changes, so each repaint starts on its own frame.
    requestAnimationFrame((next) => {
      column.style.color = column.style.color ? '' : 'rgb(200, 0, 0)';
      changedAt = next;
      requestAnimationFrame(step);
    });
  };
  requestAnimationFrame(step);`;

const host = await startRoadHost();
try {
  const { client } = host;
  const text = longDocument(PAGES);
  const origin = new URL(await client.getUrl()).origin;
  const identity = {
    'X-Veskor-Token': (await invoke(client, 'get_api_token')).ok,
    'X-Veskor-Launch-Id': (await invoke(client, 'get_launch_identity')).ok,
  };

  const direct = [];
  const probe = await uploadText(client, 'direct-probe.txt', text);
  for (let round = 0; round < ROUNDS; round += 1) direct.push(await backendFirstBatch(origin, identity, probe.id));

  await uploadText(client, 'hundred-pages.txt', text);
  await openListed(client, 'hundred-pages.txt');
  const page = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    await client.executeScript(ARM, []);
    await click(client, { role: 'button', name: round === 0 ? 'Detect PII' : 'Re-detect' });
    const times = await waitFor(
      () => client.executeScript('const f = window.__firstHighlight; return f.painted === null ? null : f;', []),
      { timeout: 120000, message: 'the first highlight' },
    );
    page.push({ mark: times.t1 - times.t0, painted: times.painted - times.t0 });
    if (process.env.BENCH_DEBUG) {
      const { firstMutation, clearedAt, frames, marksAtFirst } = times;
      const marks = await client.executeScript(
        `const t0 = window.__firstHighlight.t0;
         return performance.getEntriesByType('mark').filter((m) => m.startTime >= t0).map((m) => m.name + '@' + Math.round(m.startTime - t0));`,
        [],
      );
      console.log(JSON.stringify({ firstMutation, clearedAt, marksAtFirst, mark: times.t1 - times.t0, painted: times.painted - times.t0, frameStarts: frames, marks }));
    }
    // Let the run finish before the next press.
    await find(client, { role: 'button', name: 'Anonymize' }, { timeout: 120000 });
  }

  // What the page cannot go below on this machine: its own read of the first
  // batch (the engine's network path, with the main thread idle) and one frame
  // that repaints the text in view (a change of the body's colour, from that
  // frame's start to the next one's; never below the display's frame interval).
  const pageFirstBatch = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const read = await client.executeAsyncScript(PAGE_FIRST_BATCH, [`/api/documents/${probe.id}/detect?force=true`, identity]);
    if (typeof read !== 'number') throw new Error(`the page's own read of a run failed: ${read.error}`);
    pageFirstBatch.push(read);
  }
  const repaints = await client.executeAsyncScript(REPAINT, [ROUNDS * 2]);
  const floor = median(pageFirstBatch) + median(repaints);
  const painted = median(page.map((p) => p.painted));

  console.log(`document: ${PAGES} pages, ${text.length} characters; ${ROUNDS} rounds, medians`);
  console.log(`page rounds (DOM/painted ms): ${page.map((p) => `${p.mark.toFixed(0)}/${p.painted.toFixed(0)}`).join(', ')}`);
  console.log(`stand-in rounds (first batch ms): ${direct.map((d) => d.firstBatch.toFixed(0)).join(', ')}`);
  console.log(
    `press detect -> first highlight in the DOM: ${median(page.map((p) => p.mark)).toFixed(0)} ms, painted: ${painted.toFixed(0)} ms`,
  );
  console.log(
    `stand-in, start request -> first detections batch: ${median(direct.map((d) => d.firstBatch)).toFixed(0)} ms (whole run ${median(direct.map((d) => d.complete)).toFixed(0)} ms)`,
  );
  console.log(
    `ratio page first highlight / stand-in first batch: ${(painted / median(direct.map((d) => d.firstBatch))).toFixed(2)}`,
  );
  console.log(
    `floor on this machine: the page's own read of the first batch ${median(pageFirstBatch).toFixed(0)} ms + one frame that repaints the text in view ${median(repaints).toFixed(0)} ms = ${floor.toFixed(0)} ms -> ratio ${(floor / median(direct.map((d) => d.firstBatch))).toFixed(2)}`,
  );
  console.log(`first highlight painted / floor: ${painted.toFixed(0)} / ${floor.toFixed(0)} ms -> ratio ${(painted / floor).toFixed(2)} (target <= ${FLOOR_TARGET.toFixed(2)})`);
} finally {
  await host.stop();
}
