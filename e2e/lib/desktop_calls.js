// Desktop commands that wait for a person: the call is started in the page
// and its answer collected later, so that a dialog can be driven meanwhile
// (a single long WebDriver script would time out and be sent again).
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

import { waitFor } from './host.js';

// Starts `command` in the page; resolves to a key for collect().
export async function startCall(client, command, args = {}) {
  return client.executeScript(
    `const [command, args] = arguments;
     const calls = (window.__desktopCalls ||= new Map());
     const key = String(calls.size + 1);
     calls.set(key, null);
     window.__VELTA_IPC__.invoke(command, args).then(
       (value) => calls.set(key, { ok: value === undefined ? null : value }),
       (error) => calls.set(key, { err: String(error) }));
     return key;`,
    [command, args],
  );
}

// The call's answer ({ ok } or { err }) once it has arrived.
export async function collect(client, key, { timeout = 20000 } = {}) {
  return waitFor(
    () => client.executeScript('return (window.__desktopCalls && window.__desktopCalls.get(arguments[0])) || null;', [key]),
    { timeout, interval: 100, message: 'the answer of a desktop command' },
  );
}

// Bytes answered by a command, as an array of numbers (binary answers reach
// the page as an ArrayBuffer).
export async function invokeBytes(client, command, args) {
  return client.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.__VELTA_IPC__.invoke(command, args).then(
       (value) => done(value instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(value)) } : { ok: value }),
       (error) => done({ err: String(error) }));`,
    [command, args],
  );
}

// Fails when one of the desktop tools a test drives is missing: the install
// step provides them, so a missing one is a broken set-up, not a reason to
// leave the test out.
export function requireTools(tools = ['xdotool', 'xclip']) {
  const missing = tools.filter((tool) => {
    try {
      execFileSync('sh', ['-c', 'command -v "$0"', tool], { stdio: 'ignore' });
      return false;
    } catch {
      return true;
    }
  });
  if (missing.length > 0) throw new Error(`missing ${missing.join(', ')}: scripts/install-deps.sh installs what these tests drive`);
}

export function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

// The first visible window with exactly this title, once it is shown.
export async function dialogWindow(title, { timeout = 15000 } = {}) {
  const pattern = '^' + title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$';
  return waitFor(
    () => {
      try {
        return xdotool('search', '--onlyvisible', '--name', pattern).split('\n')[0] || null;
      } catch {
        return null;
      }
    },
    { timeout, message: `the dialog "${title}"` },
  );
}

// Resolves once the dialog window is no longer on screen.
export async function dialogClosed(window, { timeout = 15000 } = {}) {
  await waitFor(
    () => {
      try {
        return !xdotool('search', '--onlyvisible', '--name', '.').split('\n').includes(window);
      } catch {
        return true;  // no visible window at all
      }
    },
    { timeout, message: 'the dialog to close' },
  );
}

// Whether the window is mapped, its ancestors too.
function viewable(window) {
  try {
    const info = execFileSync('xwininfo', ['-id', window], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return /Map State:\s*IsViewable/.test(info);
  } catch {
    return false;  // destroyed
  }
}

function focusedWindow() {
  try {
    return xdotool('getwindowfocus');
  } catch {
    return null;
  }
}

// Waits until the dialog is on screen and holds the keyboard focus; false
// when it went away meanwhile.
async function takeFocus(window, timeout) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (!viewable(window)) return false;
    try {
      xdotool('windowfocus', '--sync', window);
    } catch {
      // not ready for the focus yet: asked again on the next round
    }
    if (focusedWindow() === window) return true;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error('timed out waiting for the dialog to hold the keyboard focus');
}

// Types into a dialog whose strokes end by closing it: key names as strings,
// text as { text }. Resolves once the dialog is gone. The first file chooser
// a host shows lets the first round of strokes go unheard, however long one
// waits before typing (it is still leaving its recent files), so strokes
// whose dialog is still open after `settle` ms are sent again: a sequence
// must come out the same when sent twice (select before typing, as the
// location and name fields do when they take the focus).
export async function keys(window, ...strokes) {
  await waitFor(() => viewable(window), { interval: 20, message: 'the dialog to be on screen' });
  const settle = 3000;
  // A busy machine loses strokes more often: they are sent up to six times.
  for (let attempt = 0; attempt < 6; attempt++) {
    if (!(await takeFocus(window, 15000))) return;
    for (const stroke of strokes) {
      if (stroke.text !== undefined) xdotool('type', '--delay', '15', stroke.text);
      else xdotool('key', '--delay', '80', stroke);
    }
    const deadline = Date.now() + settle;
    while (Date.now() < deadline) {
      if (!viewable(window)) return;
      await new Promise((r) => setTimeout(r, 20));
    }
  }
  throw new Error(`the dialog stayed open after ${JSON.stringify(strokes)}`);
}

// The pid of the host that runs `binary` with this data directory, or null.
export function hostPid(binary, dataDir) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const argv0 = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      if (argv0 !== binary) continue;
      const env = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (env.includes(`VESKOR_DATA_DIR=${dataDir}`)) return Number(entry);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return null;
}
