// Drops files on the host's window the way a file manager does: a small GTK
// program offers them as a URI list and the pointer drags them across with
// xdotool (XDND between two X clients, as on a desktop).
import { spawn } from 'node:child_process';
import path from 'node:path';

import { dialogWindow, xdotool } from './desktop_calls.js';
import { waitFor } from './host.js';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The drag source is built next to the host: <build>/bin/e2e/e2e_drag_source.
export function dragSourceBinary(hostBinary) {
  return path.join(path.dirname(hostBinary), 'e2e', 'e2e_drag_source');
}

function geometry(window) {
  const values = Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', window)
      .split('\n')
      .map((line) => line.split('='))
      .map(([key, value]) => [key, Number(value)]),
  );
  return { x: values.X, y: values.Y, width: values.WIDTH, height: values.HEIGHT };
}

// Drags `files` from the drag source onto the middle of `targetWindow`.
export async function dropFiles(hostBinary, targetWindow, files) {
  const source = spawn(dragSourceBinary(hostBinary), files, { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  source.stdout.on('data', (d) => (out += d));
  try {
    await waitFor(() => out.includes('ready'), { timeout: 15000, message: 'the drag source' });
    const sourceWindow = await dialogWindow('drag-source');
    const from = geometry(sourceWindow);
    const to = geometry(targetWindow);
    xdotool('windowraise', targetWindow);
    xdotool('windowraise', sourceWindow);
    xdotool('mousemove', '--sync', String(from.x + 60), String(from.y + 60));
    await sleep(200);
    xdotool('mousedown', '1');
    // Past the drag threshold in small steps, then across to the target.
    for (let i = 1; i <= 10; i += 1) {
      xdotool('mousemove', String(from.x + 60 + i * 4), String(from.y + 60 + i * 4));
      await sleep(30);
    }
    const steps = 20;
    const ax = from.x + 100;
    const ay = from.y + 100;
    const bx = to.x + Math.floor(to.width / 2);
    const by = to.y + Math.floor(to.height / 2);
    for (let i = 1; i <= steps; i += 1) {
      xdotool('mousemove', String(Math.round(ax + ((bx - ax) * i) / steps)), String(Math.round(ay + ((by - ay) * i) / steps)));
      await sleep(40);
    }
    await sleep(300);
    xdotool('mouseup', '1');
    await waitFor(() => out.includes('finished'), { timeout: 15000, message: 'the end of the drag' });
  } finally {
    source.kill('SIGTERM');
  }
}

