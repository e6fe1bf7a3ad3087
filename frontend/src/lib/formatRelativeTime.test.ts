import { describe, expect, it } from 'vitest';
import { formatRelativeTime } from './formatRelativeTime';

// The language passed in decides the wording, whatever the runtime's own locale is.
const NOW = Date.parse('2026-03-10T12:00:00Z');
const before = (ms: number) => new Date(NOW - ms).toISOString();
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

describe('formatRelativeTime', () => {
  it.each([
    { name: 'just now', createdAt: before(59_999), en: 'this minute', de: 'in dieser Minute' },
    { name: 'a minute', createdAt: before(MINUTE), en: '1 minute ago', de: 'vor 1 Minute' },
    { name: '59 minutes', createdAt: before(60 * MINUTE - 1), en: '59 minutes ago', de: 'vor 59 Minuten' },
    { name: 'an hour', createdAt: before(HOUR), en: '1 hour ago', de: 'vor 1 Stunde' },
    { name: '23 hours', createdAt: before(DAY - 1), en: '23 hours ago', de: 'vor 23 Stunden' },
    { name: 'a day', createdAt: before(DAY), en: 'yesterday', de: 'gestern' },
    { name: '29 days', createdAt: before(30 * DAY - 1), en: '29 days ago', de: 'vor 29 Tagen' },
    { name: '30 days', createdAt: before(30 * DAY), en: '2/8/2026', de: '8.2.2026' },
  ])('$name ago reads "$en" in English and "$de" in German', ({ createdAt, en, de }) => {
    expect(formatRelativeTime(createdAt, 'en', NOW)).toBe(en);
    expect(formatRelativeTime(createdAt, 'de', NOW)).toBe(de);
  });
});
