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

// Gives the dialog the keyboard and types into it: key names as strings,
// text as { text }. A freshly mapped dialog takes a moment before it reads
// the keyboard.
export async function keys(window, ...strokes) {
  xdotool('windowfocus', '--sync', window);
  await new Promise((r) => setTimeout(r, 800));
  for (const stroke of strokes) {
    if (stroke.text !== undefined) xdotool('type', '--delay', '15', stroke.text);
    else xdotool('key', '--delay', '80', stroke);
    await new Promise((r) => setTimeout(r, 150));
  }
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
