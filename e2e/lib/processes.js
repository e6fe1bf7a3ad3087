// Looks at processes through /proc: whether one runs, its parent, its
// command line. Linux only, like the host.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

// The process's state letter and parent id, or null when it is gone.
export function processStatus(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name is in parentheses and may itself hold blanks.
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { state: rest[0], ppid: Number(rest[1]) };
  } catch {
    return null;
  }
}

// Running, i.e. neither gone nor a zombie waiting to be collected.
export function processRuns(pid) {
  const status = processStatus(pid);
  return status !== null && status.state !== 'Z';
}

export function parentOf(pid) {
  return processStatus(pid)?.ppid ?? null;
}

export function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean).join(' ');
  } catch {
    return '';
  }
}

// The pid the host recorded for its backend, or null without the file.
export function backendPid(dataDir) {
  const file = path.join(dataDir, 'backend.pid');
  if (!existsSync(file)) return null;
  return Number(readFileSync(file, 'utf8'));
}

// The running processes (pid and command line) whose environment names this
// data folder: a host, and everything it and its driver started.
export function processesWithDataDir(dataDir) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || !processRuns(entry)) continue;
    try {
      const environ = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environ.includes(`VESKOR_DATA_DIR=${dataDir}`)) found.push(`${entry} ${commandLine(entry)}`);
    } catch {
      // gone meanwhile
    }
  }
  return found;
}
