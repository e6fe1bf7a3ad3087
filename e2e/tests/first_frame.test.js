// The window never flashes the other theme's colour while it starts: from
// its very first frame until the page has painted, its top-left corner has
// the colour of the desktop's theme, dark or light.
//
// The host is started directly (as a user starts it) next to a watcher that
// reads the corner pixel from the X server every millisecond from the moment
// the window is mapped, and records each change. The first recorded colour
// is the window's first frame. It is proven to be drawn before any page
// content could be: the host's start-up timeline (VESKOR_STARTUP_TIMELINE)
// marks when the web view committed its first page load, and a web view
// shows nothing of a page before its load is committed. The desktop theme
// is chosen the way a user's desktop does, through the toolkit's settings.
// Each desktop sees two starts on one data folder: the first, and one that
// finds the page's stored state and the web engine's caches of the first, as
// the program does when it restarts itself.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { isolatedBinary } from '../lib/backendless_host.js';
import { hostBinary, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { ProcessTree } from '../lib/process_tree.js';

const watcherBinary = path.join(path.dirname(hostBinary), 'e2e', 'e2e_first_frames');

// How the desktop chooses its theme: toolkit settings (settings.ini, as a
// settings daemon would hand them over) and the GTK_THEME variable.
const DARK = { name: 'dark', firstFrame: [2, 8, 23], matches: ([r, g, b]) => Math.max(r, g, b) < 60 };
const LIGHT = { name: 'light', firstFrame: [255, 255, 255], matches: ([r, g, b]) => Math.min(r, g, b) > 200 };
const DESKTOPS = [
  {
    ...DARK,
    how: 'the dark variant named in GTK_THEME',
    settings: 'gtk-theme-name=Adwaita',
    gtkTheme: 'Adwaita:dark',
  },
  { ...LIGHT, how: 'the light theme in the settings', settings: 'gtk-theme-name=Adwaita' },
  {
    ...DARK,
    how: 'a dark theme name in the settings',
    settings: 'gtk-theme-name=Adwaita-dark',
  },
];

function timelineMarks(file) {
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => ({ at: Number(line.slice(0, line.indexOf(' '))), step: line.slice(line.indexOf(' ') + 1) }));
}

const STARTS = ['the first start', 'a start again on the same data folder, as a restart does'];

// Starts the watcher, then the host once the watcher listens; gives the
// corner's colours from the first frame until the page has been painted for
// a while, and the host's timeline.
async function watchStart(desktop, scratch, start) {
  const config = path.join(scratch, 'config');
  mkdirSync(path.join(config, 'gtk-3.0'), { recursive: true });
  writeFileSync(path.join(config, 'gtk-3.0', 'settings.ini'), `[Settings]\n${desktop.settings}\n`);
  const timeline = path.join(scratch, `timeline-${start}`);

  const watcher = spawn(watcherBinary, ['Veskor'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let watched = '';
  watcher.stdout.on('data', (chunk) => (watched += chunk));
  const watcherEnded = new Promise((resolve) => watcher.once('exit', resolve));
  const { dir: binDir, binary } = isolatedBinary();
  // The host and what it starts (backend, web engine): all gone before the
  // next start on the same data folder.
  const tree = new ProcessTree('the watched host');
  let host;
  let hostEnded;
  try {
    await waitFor(() => watched.startsWith('watching\n'), { message: 'the frame watcher to listen' });
    const env = { ...process.env, VESKOR_DATA_DIR: path.join(scratch, 'data'), VESKOR_STARTUP_TIMELINE: timeline, XDG_CONFIG_HOME: config };
    delete env.VESKOR_E2E_AUTOMATION;
    delete env.GTK_THEME;
    if (desktop.gtkTheme) env.GTK_THEME = desktop.gtkTheme;
    host = tree.spawn(binary, [], { env, stdio: 'ignore' });
    hostEnded = new Promise((resolve) => host.once('exit', resolve));
    // The page has run its scripts; give it time to paint its first screens.
    await waitFor(() => timelineMarks(timeline).some((m) => m.step.startsWith('page scripts ran')), {
      timeout: STARTUP_TIMEOUT,
      message: 'the page scripts to run',
    });
    await new Promise((r) => setTimeout(r, 2500));
  } finally {
    try {
      host?.kill('SIGKILL');
      watcher.kill('SIGKILL');
      await Promise.all([hostEnded, watcherEnded]);
      await tree.end();
    } finally {
      rmSync(binDir, { recursive: true, force: true });
    }
  }
  const frames = watched
    .split('\n')
    .filter((line) => line.startsWith('{'))
    .map((line) => JSON.parse(line));
  return { frames, marks: timelineMarks(timeline) };
}

for (const desktop of DESKTOPS) {
  describe(`first frames with ${desktop.how}`, () => {
    const scratch = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-frames-'));
    const watched = [];
    before(async () => {
      for (const start of STARTS.keys()) watched.push(await watchStart(desktop, scratch, start));
    });
    after(() => rmSync(scratch, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }));

    for (const [start, startName] of STARTS.entries()) {
      describe(startName, () => {
        let frames;
        let marks;
        before(() => ({ frames, marks } = watched[start]));

        it(`shows the ${desktop.name} page background in the first frame, before the page`, () => {
          assert.ok(frames.length > 0, 'the watcher saw the window');
          const committed = marks.find((m) => m.step.startsWith('page load committed'));
          assert.ok(committed, `the timeline has the first page load: ${JSON.stringify(marks)}`);
          assert.deepEqual(frames[0].rgb, desktop.firstFrame, `frames ${JSON.stringify(frames)}`);
          assert.ok(frames[0].at < committed.at, `first frame at ${frames[0].at} is before the page load at ${committed.at}`);
        });

        it('keeps that colour until the page takes over', () => {
          const committed = marks.find((m) => m.step.startsWith('page load committed'));
          for (const frame of frames.filter((f) => f.at < committed.at)) {
            assert.ok(desktop.matches(frame.rgb), `a ${desktop.name} frame: ${JSON.stringify(frames)} ${JSON.stringify(marks)}`);
          }
        });

        it('never shows the other theme until the page has painted', () => {
          for (const frame of frames) {
            assert.ok(desktop.matches(frame.rgb), `a ${desktop.name} frame: ${JSON.stringify(frames)} ${JSON.stringify(marks)}`);
          }
        });
      });
    }
  });
}
