// The word lists that tell a name from a common word, shared by the gazetteer
// generators: the Debian English and German word lists (filters only; the
// German list ships no word of its own) and the months, weekdays and holidays.
import fs from 'node:fs';

export function readLines(file) {
  return fs.readFileSync(file, 'utf8').split('\n').map((l) => l.trim()).filter(Boolean);
}
export const englishLower = new Set();
for (const file of ['/usr/share/dict/american-english', '/usr/share/dict/british-english']) {
  for (const w of readLines(file)) if (!w.includes("'") && w[0] === w[0].toLowerCase()) englishLower.add(w);
}
// Proper nouns of the English lists ("Java", "Nile", "Bengal"): islands,
// rivers, peoples and brands that the 2000 census also counts as surnames.
export const englishProper = new Set();
for (const file of ['/usr/share/dict/american-english', '/usr/share/dict/british-english']) {
  for (const w of readLines(file)) if (!w.includes("'") && w[0] !== w[0].toLowerCase()) englishProper.add(w);
}
export const germanLower = new Set();
export const germanCapital = new Set();
for (const w of readLines('/usr/share/dict/ngerman')) {
  if (w[0] === w[0].toLowerCase()) germanLower.add(w);
  else germanCapital.add(w);
}
// A capitalised German word with plural or inflected forms in the list is a
// noun ("Rose" -> "Rosen", "Halle" -> "Hallen"); names take only "-s".
export function isGermanNoun(w) {
  if (!germanCapital.has(w)) return false;
  return ['e', 'en', 'n', 'es'].some((ending) => germanCapital.has(w + ending));
}
export const calendarWords = new Set([
  'Januar', 'Jänner', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober',
  'November', 'Dezember', 'January', 'February', 'March', 'May', 'June', 'July', 'October', 'December',
  'Montag', 'Dienstag', 'Mittwoch', 'Donnerstag', 'Freitag', 'Samstag', 'Sonnabend', 'Sonntag', 'Monday',
  'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday', 'Christmas', 'Easter', 'Ostern',
  'Weihnachten', 'Pfingsten',
  // Abbreviations of dates ("Sun Nov 28 2004"); "Jan" and "Jun" stay given names.
  'Feb', 'Apr', 'Jul', 'Aug', 'Sep', 'Sept', 'Oct', 'Nov', 'Dec', 'Okt', 'Dez', 'Mon', 'Tue', 'Tues', 'Wed',
  'Thu', 'Thur', 'Thurs', 'Fri', 'Sat', 'Sun',
]);
export function isCommonWord(w) {
  const lower = w.toLowerCase();
  return calendarWords.has(w) || englishLower.has(lower) || germanLower.has(lower) || isGermanNoun(w);
}
export const nameShape = /^\p{Lu}[\p{Ll}'’-]*\p{Ll}$|^\p{Lu}\p{Ll}*(?:[-'’]\p{Lu}\p{Ll}+)+$/u;
