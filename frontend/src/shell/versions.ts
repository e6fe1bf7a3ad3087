// Comparing version texts such as "1.0.10" or "1.2.0-beta".

interface ReadVersion {
  numbers: number[];
  suffix: string;
}

/** The number list and suffix of a version, or null when a number part is missing or starts with a letter. */
function readVersion(text: string): ReadVersion | null {
  const [head, ...rest] = text.trim().split('-');
  const numbers: number[] = [];
  for (const part of head.split('.')) {
    if (!/^\d/.test(part)) return null;
    numbers.push(Number.parseInt(part, 10));
  }
  return { numbers, suffix: rest.join('-') };
}

/**
 * -1, 0 or 1 as `a` is older than, equal to or newer than `b`. Numbers
 * compare position by position (1.2 equals 1.2.0); with equal numbers a
 * version with a suffix is older than one without, and two suffixes compare
 * as plain text. An unreadable version compares equal to anything.
 */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const left = readVersion(a);
  const right = readVersion(b);
  if (!left || !right) return 0;
  const length = Math.max(left.numbers.length, right.numbers.length);
  for (let index = 0; index < length; index += 1) {
    const difference = (left.numbers[index] ?? 0) - (right.numbers[index] ?? 0);
    if (difference !== 0) return difference > 0 ? 1 : -1;
  }
  if (left.suffix === right.suffix) return 0;
  if (left.suffix === '') return 1;
  if (right.suffix === '') return -1;
  return left.suffix > right.suffix ? 1 : -1;
}

export function isNewerVersion(a: string, b: string): boolean {
  return compareVersions(a, b) > 0;
}
