// Scrolling the document viewer over a 500,000-character document in the
// real host's web view: the page scrolls its text area by a fixed step every
// animation frame, top to bottom, and counts the frames whose interval
// exceeds 16 ms (a missed 60 Hz frame). Measured twice: the plain text before
// detection, and the review body with its highlights after detection.
// Runs inside a session bus with an unlocked secret service and an X display
// (bench/run.sh sets them up). Usage: node bench/viewer_scroll.mjs
import { longDocument } from '../e2e/lib/main_road_documents.js';
import { waitFor } from '../e2e/lib/host.js';
import { openListed, startRoadHost, uploadText } from '../e2e/lib/main_road_flows.js';
import { click, find } from '../e2e/lib/main_road_page.js';

const CHARACTERS = 500000;
const STEP_PX = Number(process.env.BENCH_SCROLL_STEP ?? 60);
const MAX_FRAMES = Number(process.env.BENCH_SCROLL_FRAMES ?? 900);

// The viewer's scrolling area, before detection and in the review body alike.
const DOCUMENT_SCROLL = '[data-testid="document-scroll"]';

// In the page: scrolls the area `selector` names one step per frame and
// leaves the frame intervals in window.__scrollResult (a run may outlast one
// WebDriver request).
const SCROLL = `
  const [step, maxFrames, idle, selector] = arguments;
  window.__scrollResult = null;
  const done = (result) => (window.__scrollResult = result);
  const area = document.querySelector(selector);
  if (!area) { done({ error: 'no scrolling area' }); return; }
  area.scrollTop = 0;
  const deltas = [];
  let last = null;
  const frame = (now) => {
    if (last !== null) deltas.push(now - last);
    last = now;
    const bottom = area.scrollTop + area.clientHeight >= area.scrollHeight - 1;
    if (bottom || deltas.length >= maxFrames) {
      done({ deltas, scrollHeight: area.scrollHeight, reached: area.scrollTop, marks: document.querySelectorAll('mark.veskor-highlight').length });
      return;
    }
    if (!idle) area.scrollTop += step;
    requestAnimationFrame(frame);
  };
  // Two settled frames first, so the start is not counted.
  requestAnimationFrame(() => requestAnimationFrame(frame));`;

async function measure(client, step, frames, idle = false, selector = DOCUMENT_SCROLL) {
  await client.executeScript(SCROLL, [step, frames, idle, selector]);
  return waitFor(() => client.executeScript('return window.__scrollResult;', []), {
    timeout: 300000,
    interval: 500,
    message: 'the end of the scroll',
  });
}

function summary(label, result) {
  if (result.error) return `${label}: ${result.error}`;
  const deltas = result.deltas;
  const sorted = [...deltas].sort((a, b) => a - b);
  const missed = deltas.filter((d) => d > 16.7).length;
  const q = (p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))].toFixed(1);
  return (
    `${label}: ${deltas.length} frames over ${result.reached} of ${result.scrollHeight} px (${result.marks} marks rendered at the end); ` +
    `missed 16 ms: ${missed} (${((100 * missed) / deltas.length).toFixed(1)} %); ` +
    `frame interval p50 ${q(0.5)} ms, p95 ${q(0.95)} ms, max ${sorted.at(-1).toFixed(1)} ms`
  );
}

const host = await startRoadHost();
try {
  const { client } = host;
  let text = longDocument(Math.ceil(CHARACTERS / 2900));
  text = text.slice(0, CHARACTERS);
  await uploadText(client, 'half-million.txt', text);
  await openListed(client, 'half-million.txt');

  // The same page standing still: what the web view gives without any work.
  const idle = await measure(client, STEP_PX, 300, true);
  // The floor of the web view itself: the same text in one bare scrolling
  // block laid exactly over the viewer's area, scrolled the same way, removed.
  await client.executeScript(
    `const r = document.querySelector(arguments[1]).getBoundingClientRect();
     const bare = document.createElement('pre');
     bare.id = 'bench-bare';
     bare.style.cssText = 'position:fixed;z-index:9999;margin:0;overflow:auto;background:#fff;font:13px monospace;white-space:pre-wrap';
     Object.assign(bare.style, { left: r.left + 'px', top: r.top + 'px', width: r.width + 'px', height: r.height + 'px' });
     bare.textContent = arguments[0];
     document.body.appendChild(bare);`,
    [text, DOCUMENT_SCROLL],
  );
  const bare = await measure(client, STEP_PX, MAX_FRAMES, false, '#bench-bare');
  await client.executeScript('document.getElementById("bench-bare").remove();', []);
  const plain = await measure(client, STEP_PX, MAX_FRAMES);
  await click(client, { role: 'button', name: 'Detect PII' });
  await find(client, { role: 'button', name: 'Anonymize' }, { timeout: 180000 });
  const review = await measure(client, STEP_PX, MAX_FRAMES);
  // Settled after the scroll: every salutation line near the view carries its mark.
  await new Promise((r) => setTimeout(r, 1000));
  const inView = await client.executeScript(
    `const area = document.querySelector(arguments[0]).getBoundingClientRect();
     // In view or within one more view height above or below.
     const shown = (el) => { const r = el.getBoundingClientRect(); return r.bottom > area.top - area.height && r.top < area.bottom + area.height; };
     const lines = [...document.querySelectorAll('[data-paragraph-index]')].filter((el) => el.textContent.includes('Frau Hartmann') && shown(el));
     return { lines: lines.length, marked: lines.filter((el) => el.querySelector('mark.veskor-highlight')).length };`,
    [DOCUMENT_SCROLL],
  );

  console.log(`document: ${text.length} characters; scroll step ${STEP_PX} px per frame; under Xvfb`);
  console.log(summary('baseline, the page standing still', idle));
  console.log(summary('the same text as one bare block (web view floor)', bare));
  console.log(summary('plain text before detection', plain));
  console.log(summary('review body with highlights', review));
  console.log(`after the scroll settled: ${inView.marked} of ${inView.lines} salutation lines near the view carry their mark`);
} finally {
  await host.stop();
}
