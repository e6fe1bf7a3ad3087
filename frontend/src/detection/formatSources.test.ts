import { describe, expect, it } from 'vitest';
import { i18n } from '../i18n/i18n';
import { formatSources } from './formatSources';

describe('formatSources', () => {
  const t = i18n.getFixedT('en');
  it.each([
    ['ner,slm', 'Model'],
    ['ner, slm, ner', 'Model'],
    ['pattern,ner', 'Pattern match · Model'],
    ['manual', 'Manual'],
    [' rule ,, pattern ', 'Rule · Pattern match'],
    ['ocr_magic', 'ocr_magic'],
    ['', ''],
  ])('%j reads %j', (source, text) => {
    expect(formatSources(source, t)).toBe(text);
  });
});
