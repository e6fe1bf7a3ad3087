// The processes a test starts and everything they start in turn, found again
// through /proc however deep they are and whoever their parent is now: a
// tree's processes inherit a mark in their environment, its first process
// leads a session of its own, and whatever descends from a member is a
// member. Ending a tree waits until none of them runs any more, so nothing
// still writes into a folder the test removes next.
import { spawn } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';


// State letter, parent and session of a process, or null once it is gone.
function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name is in parentheses and may itself hold blanks.
    const rest = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { state: rest[0], ppid: Number(rest[1]), session: Number(rest[3]) };
  } catch {
    return null;
  }
}


function commandOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean).join(' ').slice(0, 200);
  } catch {
    return '?';
  }
}

const sleepCell = new Int32Array(new SharedArrayBuffer(4));
function sleepSync(ms) {
  Atomics.wait(sleepCell, 0, 0, ms);
}

// Trees made in this process and not ended yet.
export const trees = new Set();

export class ProcessTree {
  // `variable`=`mark` in the environment makes a process a member: a fresh
  // mark unless an existing one is named.
  constructor(name, { variable = 'VESKOR_E2E_TREE', mark = randomUUID() } = {}) {
    this.name = name;
    this.variable = variable;
    this.mark = mark;
    this.sessions = new Set();
    // Never a member: this process and those it runs under.
    this.spared = new Set([process.pid]);
    for (let pid = process.ppid; pid > 1 && !this.spared.has(pid); pid = stat(pid)?.ppid ?? 0) this.spared.add(pid);
    trees.add(this);
  }

  // The environment a process started with; empty once it is gone.
  environ(pid) {
    try {
      return readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
    } catch {
      return [];
    }
  }

  // `env` with the tree's mark: whatever is started with it belongs to the tree.
  env(env = process.env) {
    return { ...env, [this.variable]: this.mark };
  }

  // Starts a process of the tree in a session of its own.
  spawn(command, args, options = {}) {
    const child = spawn(command, args, { ...options, env: this.env(options.env), detached: true });
    if (child.pid) this.sessions.add(child.pid);
    return child;
  }

  // The running members (zombies no longer run: they only wait to be collected).
  members() {
    const all = new Map();
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      const pid = Number(entry);
      if (this.spared.has(pid)) continue;
      const s = stat(pid);
      if (s) all.set(pid, s);
    }
    const members = new Set();
    const marked = `${this.variable}=${this.mark}`;
    for (const [pid, s] of all) {
      if (this.sessions.has(s.session) || this.environ(pid).includes(marked)) members.add(pid);
    }
    for (let grew = true; grew; ) {
      grew = false;
      for (const [pid, s] of all) {
        if (!members.has(pid) && members.has(s.ppid)) {
          members.add(pid);
          grew = true;
        }
      }
    }
    return [...members].filter((pid) => all.get(pid).state !== 'Z');
  }

  describe(pids = this.members()) {
    return pids.map((pid) => `${pid} ${commandOf(pid)}`).join('; ');
  }

  signal(name, pids = this.members()) {
    for (const pid of pids) {
      try {
        process.kill(pid, name);
      } catch {
        // gone meanwhile
      }
    }
  }

  // Resolves to true once no member runs, false when `ms` passed first.
  async gone(ms) {
    const deadline = Date.now() + ms;
    for (;;) {
      if (this.members().length === 0) return true;
      if (Date.now() >= deadline) return false;
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  // Ends the tree and resolves once none of it runs: first the members get
  // `grace` ms to end by themselves (a host ends soon after its driver), then
  // SIGTERM, then SIGKILL. Throws, naming them, when some still run after that.
  async end({ grace = 15000, term = 15000, kill = 15000 } = {}) {
    if (!(await this.gone(grace))) {
      this.signal('SIGTERM');
      if (!(await this.gone(term))) {
        this.signal('SIGKILL');
        if (!(await this.gone(kill))) throw new Error(`${this.name}: still running after SIGKILL: ${this.describe()}`);
      }
    }
    trees.delete(this);
  }

  // Kills the tree at once and waits for it without leaving the current
  // turn: for an exiting process, where nothing asynchronous runs any more.
  killNow(ms = 10000) {
    const deadline = Date.now() + ms;
    let left = this.members();
    while (left.length > 0 && Date.now() < deadline) {
      this.signal('SIGKILL', left);
      sleepSync(50);
      left = this.members();
    }
    trees.delete(this);
    return left;
  }
}

// Kills every tree not yet ended; names what it had to kill.
export function killAllTrees(why) {
  for (const tree of [...trees]) {
    const running = tree.members();
    if (running.length === 0) {
      trees.delete(tree);
      continue;
    }
    process.stderr.write(`${why}: killing ${tree.name}: ${tree.describe(running)}\n`);
    const left = tree.killNow();
    if (left.length > 0) process.stderr.write(`${tree.name}: still running: ${tree.describe(left)}\n`);
  }
}
