// "5 minutes ago", "yesterday", or the date for anything a month old or more,
// in the app's language.

const MINUTE_MS = 60_000;
const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

export function formatRelativeTime(createdAt: string, language: string | undefined, now: number = Date.now()): string {
  const created = new Date(createdAt);
  const elapsed = now - created.getTime();
  const minutes = Math.floor(elapsed / MINUTE_MS);
  const hours = Math.floor(elapsed / HOUR_MS);
  const days = Math.floor(elapsed / DAY_MS);
  const relative = new Intl.RelativeTimeFormat(language, { numeric: 'auto' });
  if (minutes < 1) return relative.format(0, 'minute');
  if (minutes < 60) return relative.format(-minutes, 'minute');
  if (hours < 24) return relative.format(-hours, 'hour');
  if (days < 30) return relative.format(-days, 'day');
  return created.toLocaleDateString(language);
}
