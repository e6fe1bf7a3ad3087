import { describe, expect, it } from 'vitest';
import { formatRelativeTime } from './formatRelativeTime';

// The runtime's own locale decides the wording; the test runs under en-US.
const NOW = Date.parse('2026-03-10T12:00:00Z');
const before = (ms: number) => new Date(NOW - ms).toISOString();
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

describe('formatRelativeTime', () => {
  it.each([
    { name: 'just now', createdAt: before(59_999), text: 'this minute' },
    { name: 'a minute', createdAt: before(MINUTE), text: '1 minute ago' },
    { name: '59 minutes', createdAt: before(60 * MINUTE - 1), text: '59 minutes ago' },
    { name: 'an hour', createdAt: before(HOUR), text: '1 hour ago' },
    { name: '23 hours', createdAt: before(DAY - 1), text: '23 hours ago' },
    { name: 'a day', createdAt: before(DAY), text: 'yesterday' },
    { name: '29 days', createdAt: before(30 * DAY - 1), text: '29 days ago' },
    { name: '30 days', createdAt: before(30 * DAY), text: new Date(NOW - 30 * DAY).toLocaleDateString() },
  ])('$name ago reads "$text"', ({ createdAt, text }) => {
    expect(formatRelativeTime(createdAt, NOW)).toBe(text);
  });
});
