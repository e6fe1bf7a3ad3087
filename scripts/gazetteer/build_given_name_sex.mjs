// Adds the German given names of adults living today to given_names.txt and
// writes given_name_sex.txt: the sex each given name is borne by, where the
// sources agree. Runs after build_lists.mjs (generate.sh runs both).
//   given_names.txt      the names of the German lists that the birth
//                        statistics lack ("Silke", "Frauke", "Bärbel",
//                        "Tjark", "Levke"), marked like the others: "w" for a
//                        common word or a place
//   given_name_sex.txt   "<name>\t<f|m>": "f" for a name borne by women, "m"
//                        for one borne by men; a name borne by both (under
//                        nine in ten of its births one sex, or the German list
//                        against the births) is left out. A name neither
//                        knows, or one only the rarer Cologne names or faker
//                        bring, takes the sex that faker, the Cologne
//                        registrations and its few US births agree on
// Usage: node build_given_name_sex.mjs <sources dir> <output dir>
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { readLines, isCommonWord, nameShape } from './word_filters.mjs';
import { GIVEN_NAME_MIN_BIRTHS, COLOGNE_FREQUENT } from './thresholds.mjs';

const [sourcesDir, outDir] = process.argv.slice(2);
if (!sourcesDir || !outDir) {
  console.error('usage: node build_given_name_sex.mjs <sources dir> <output dir>');
  process.exit(2);
}
const ONE_SEX_SHARE = 0.9;  // a name is one sex's when at least this share of its US births are

function capitalised(raw) {
  return raw.split('-').map((part) => part.charAt(0).toUpperCase() + part.slice(1)).join('-');
}
function readMarks(file) {
  const marks = new Map();
  for (const line of readLines(file)) {
    const [name, mark] = line.split('\t');
    marks.set(name, mark);
  }
  return marks;
}

// The German given names with their sex, as collected in the npm package
// gender-detection-from-name: the names of people of every age ("Bärbel",
// "Hildegard", "Silke"), where the birth statistics hold only recent births.
const require = createRequire(import.meta.url);
const german = new Map();
const germanRaw = require(path.join(sourcesDir, 'gender-detection-from-name', 'names', 'de.js'));
for (const [raw, sex] of germanRaw) {
  const name = capitalised(raw);
  if (!nameShape.test(name) || name.length < 3) continue;
  german.set(name, sex === 'female' ? 'f' : sex === 'male' ? 'm' : '');
}

// The US births of each name by sex (SSA files, 1880-2024).
const db = path.join(sourcesDir, 'ssa', 'us-name-data.sqlite');
const births = new Map();  // name -> { f, m }
const out = execFileSync('sqlite3', ['-separator', '\t', db, 'SELECT name, sex, SUM(births) FROM usNameData GROUP BY name, sex'],
  { maxBuffer: 64 << 20, encoding: 'utf8' });
for (const line of out.split('\n')) {
  const [raw, sex, count] = line.split('\t');
  if (!raw || !count) continue;
  const name = raw[0].toUpperCase() + raw.slice(1).toLowerCase();
  const entry = births.get(name) ?? { f: 0, m: 0 };
  entry[sex === 'F' ? 'f' : 'm'] += Number(count);
  births.set(name, entry);
}
function usBirths(name) {
  // "Jürgen" is counted as "Jurgen".
  const plain = name.replace(/ä/g, 'a').replace(/ö/g, 'o').replace(/ü/g, 'u').replace(/ß/g, 'ss');
  return births.get(name) ?? births.get(plain);
}
function usSex(name) {
  const entry = usBirths(name);
  return entry ? oneSex(entry.f, entry.m) : null;
}
function oneSex(women, men) {
  const total = women + men;
  if (total === 0) return '';
  if (women >= ONE_SEX_SHARE * total) return 'f';
  if (men >= ONE_SEX_SHARE * total) return 'm';
  return '';
}

// The German given names of the npm package @faker-js/faker (locale "de"),
// female and male; its "generic" names are borne by both.
const faker = new Map();
const fakerNames = (await import(path.join(sourcesDir, '@faker-js', 'faker', 'dist', 'index.js'))).de.person.first_name;
for (const [list, sex] of [[fakerNames.generic, ''], [fakerNames.female, 'f'], [fakerNames.male, 'm']]) {
  for (const name of list) {
    if (!nameShape.test(name) || name.length < 3) continue;
    faker.set(name, faker.has(name) && faker.get(name) !== sex ? '' : sex);
  }
}

// How often Cologne registered each name in use for a girl and for a boy
// (see fetch_sources.sh).
const cologne = new Map();
const cologneFrequent = new Set();
for (const line of readLines(path.join(sourcesDir, 'koeln', 'given_names_in_use.tsv'))) {
  const [name, mostInOneYear, girls, boys] = line.split('\t');
  cologne.set(name, oneSex(Number(girls), Number(boys)));
  if (Number(mostInOneYear) >= COLOGNE_FREQUENT) cologneFrequent.add(name);
}
// A name the German list, the US births or the frequent Cologne names list
// on their own; the others come only with the rarer registry names or faker.
function listedByOneSource(name) {
  const entry = usBirths(name);
  return german.has(name) || cologneFrequent.has(name) || (entry !== undefined && entry.f + entry.m >= GIVEN_NAME_MIN_BIRTHS);
}

const givenFile = path.join(outDir, 'given_names.txt');
const given = readMarks(givenFile);
const places = readMarks(path.join(outDir, 'places.txt'));
let added = 0;
for (const name of [...german.keys(), ...faker.keys()]) {
  if (given.has(name)) continue;
  given.set(name, isCommonWord(name) || places.has(name) ? 'w' : 's');
  ++added;
}

const sexes = new Map();
for (const name of given.keys()) {
  const fromGermany = german.get(name);
  const fromUs = usSex(name);
  // Either source alone, or both in agreement; "Andrea" is a woman's name in
  // the German list and in the US births, "Kim" in neither.
  let sex = null;
  if (listedByOneSource(name)) {
    sex = fromGermany ?? fromUs;
    if (fromGermany !== undefined && fromUs !== null && fromUs !== fromGermany) sex = '';
  }
  // A name neither knows ("Tjark", "Swantje"), or one only the rarer sources
  // list: faker's lists, the registrations in Cologne and the few US births
  // there are, alone or in agreement ("Bene" is a boy's name in Cologne and
  // a girl's in a few US births, and tells nothing).
  if (sex === null) sex = agreed([fromUs, faker.get(name), cologne.get(name)]);
  if (sex) sexes.set(name, sex);
}
function agreed(answers) {
  const known = answers.filter((answer) => answer !== undefined && answer !== null);
  return known.length > 0 && known.every((answer) => answer === known[0]) ? known[0] : '';
}

function write(file, entries) {
  const lines = [...entries].map(([name, value]) => `${name}\t${value}`);
  lines.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  fs.writeFileSync(path.join(outDir, file), lines.join('\n') + '\n');
  console.log(`${file}: ${lines.length} entries`);
}
write('given_names.txt', given);
write('given_name_sex.txt', sexes);
console.log(`given names added from the German lists: ${added}`);
