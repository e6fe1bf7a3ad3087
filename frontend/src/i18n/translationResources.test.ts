import { describe, expect, it } from 'vitest';
import { findGermanTextProblems } from '../test-support/germanTextProblems';
import { findTranslationResourceProblems } from '../test-support/translationResourceProblems';
import de from './locales/de.json';
import en from './locales/en.json';

describe('the shipped translation resources', () => {
  it('hold the same keys in English and German, as plain one-line texts with matching placeholders', () => {
    expect(findTranslationResourceProblems({ en, de })).toEqual([]);
  });
});

describe('the resource checker', () => {
  const cases: { name: string; resources: Record<string, unknown>; problems: string[] }[] = [
    {
      name: 'accepts consistent resources with a complete plural pair',
      resources: {
        en: { a: { pages_one: '{{count}} page', pages_other: '{{count}} pages', hello: 'Hi {{name}}' } },
        de: { a: { pages_one: 'Eine Seite', pages_other: '{{count}} Seiten', hello: 'Hallo {{name}}' } },
      },
      problems: [],
    },
    {
      name: 'reports a key missing in German and one German has alone',
      resources: { en: { a: { x: 'X', y: 'Y' } }, de: { a: { x: 'X', z: 'Z' } } },
      problems: ['de: lacks a.y', 'de: has a.z, which en lacks'],
    },
    {
      name: 'reports a plural form without its partner',
      resources: { en: { n_one: 'one' }, de: { n_one: 'eins' } },
      problems: ['en: n_one has no partner n_other', 'de: n_one has no partner n_other'],
    },
    {
      name: 'reports plural suffixes other than _one and _other',
      resources: {
        en: { n_one: 'one', n_few: 'few', n_other: 'many' },
        de: { n_one: 'eine', n_few: 'wenige', n_other: 'viele' },
      },
      problems: [
        'en: n_few uses the plural suffix _few; only _one and _other are used',
        'de: n_few uses the plural suffix _few; only _one and _other are used',
      ],
    },
    {
      name: 'reports markup, entities, line breaks and empty texts',
      resources: {
        en: { tag: 'a <b>bold</b> word', entity: 'a &amp; b', lines: 'one\ntwo', blank: ' ' },
        de: { tag: 'fett', entity: 'a und b', lines: 'eins', blank: 'leer' },
      },
      problems: ['en: tag contains markup', 'en: entity contains markup', 'en: lines spans more than one line', 'en: blank is empty'],
    },
    {
      name: 'accepts comparison signs that are not markup',
      resources: { en: { cmp: 'size < 5 MB and > 1 KB' }, de: { cmp: 'Größe < 5 MB und > 1 KB' } },
      problems: [],
    },
    {
      name: 'reports a misspelt or dropped placeholder',
      resources: { en: { greet: 'Hello {{name}}', count: '{{n}} of {{total}}' }, de: { greet: 'Hallo {{nmae}}', count: '{{n}} Stück' } },
      problems: ['de: greet uses placeholders unknown in en: nmae', 'de: greet drops placeholders name', 'de: count drops placeholders total'],
    },
    {
      name: 'reports values that are neither texts nor key groups',
      resources: { en: { a: 1, b: ['x'] }, de: { a: 'eins', b: 'x' } },
      problems: ['en: a is not a text', 'en: b is not a text', 'de: has a, which en lacks', 'de: has b, which en lacks'],
    },
  ];

  it.each(cases)('$name', ({ resources, problems }) => {
    expect(findTranslationResourceProblems(resources).sort()).toEqual([...problems].sort());
  });
});

describe('the German texts', () => {
  it('are German throughout and address the user formally', () => {
    expect(findGermanTextProblems(de)).toEqual([]);
  });

  const cases: { name: string; de: Record<string, unknown>; problems: string[] }[] = [
    {
      name: 'accepts German texts, formal address and English inside longer German words',
      de: { a: { detect: 'Personenbezogene Daten erkennen', table: 'Tabelle', pivot: 'Pivot-Tabellen', ask: 'Bitte prüfen Sie {{du}} Ihre Eingabe.' } },
      problems: [],
    },
    {
      name: 'reports English abbreviations and terms, also as the start of a compound or in the plural',
      de: { detect: 'PII erkennen', crash: 'Backend-Absturz', news: 'Neue Updates', size: 'Download gesamt' },
      problems: ['detect keeps the English "PII"', 'crash keeps the English "Backend"', 'news keeps the English "Update"', 'size keeps the English "Download"'],
    },
    {
      name: 'reports the informal address in any case',
      de: { a: { ask: 'Prüfe deine Eingabe', start: 'Du kannst jetzt beginnen' } },
      problems: ['a.ask addresses the user informally ("deine")', 'a.start addresses the user informally ("du")'],
    },
  ];

  it.each(cases)('$name', ({ de: resources, problems }) => {
    expect(findGermanTextProblems(resources).sort()).toEqual([...problems].sort());
  });
});
