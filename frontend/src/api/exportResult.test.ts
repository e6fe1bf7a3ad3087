import { describe, expect, it } from 'vitest';
import { parseInteractiveRemoved, parseWarningCodes, readExportResult } from './exportResult';

const zeros = { links: 0, form_fields: 0, annotations: 0, active_content: 0, attachments: 0 };

describe('parseInteractiveRemoved', () => {
  const cases: { header: string | null; expected: object }[] = [
    { header: null, expected: { ...zeros, invalid: false } },
    { header: '{"links":2}', expected: { ...zeros, links: 2, invalid: false } },
    {
      header: '{"links":1,"form_fields":2,"annotations":3,"active_content":4,"attachments":5}',
      expected: { links: 1, form_fields: 2, annotations: 3, active_content: 4, attachments: 5, invalid: false },
    },
    { header: '{}', expected: { ...zeros, invalid: false } },
    { header: '{"links":-1}', expected: { ...zeros, invalid: true } },
    { header: '{"links":1.5}', expected: { ...zeros, invalid: true } },
    { header: '{"links":"2"}', expected: { ...zeros, invalid: true } },
    { header: '{"links":9007199254740992}', expected: { ...zeros, invalid: true } },
    { header: '{"links":1,"scripts":1}', expected: { ...zeros, invalid: true } },
    { header: '[1,2]', expected: { ...zeros, invalid: true } },
    { header: 'null', expected: { ...zeros, invalid: true } },
    { header: 'links=2', expected: { ...zeros, invalid: true } },
  ];
  it.each(cases)('reads $header', ({ header, expected }) => {
    expect(parseInteractiveRemoved(header)).toEqual(expected);
  });
});

describe('parseWarningCodes', () => {
  const cases: { header: string | null; expected: string[] }[] = [
    { header: null, expected: [] },
    { header: '["A",2,"B"]', expected: ['A', 'B'] },
    { header: '{"A":1}', expected: [] },
    { header: '"A"', expected: [] },
    { header: 'not json', expected: ['QUALITY_METADATA_INVALID'] },
  ];
  it.each(cases)('reads $header', ({ header, expected }) => {
    expect(parseWarningCodes(header)).toEqual(expected);
  });
});

describe('readExportResult', () => {
  const blob = new Blob(['x']);

  it('reads the defaults from an answer without result headers', () => {
    expect(readExportResult(new Headers(), blob)).toEqual({
      blob,
      layoutAdjusted: false,
      redactedScan: false,
      renameNotApplied: false,
      attachmentsReplaced: 0,
      interactiveRemoved: { ...zeros, invalid: false },
      qualityStatus: 'unverified',
      warningCodes: [],
    });
  });

  it('reads every flag that is set', () => {
    const headers = new Headers({
      'X-Veskor-Layout-Adjusted': '1',
      'X-Veskor-Redacted-Scan': '1',
      'X-Veskor-Rename-Not-Applied': '1',
      'X-Veskor-Attachments-Replaced': '3',
      'X-Veskor-Quality-Status': 'verified',
      'X-Veskor-Warning-Codes': '["OCR"]',
    });
    expect(readExportResult(headers, blob)).toMatchObject({
      layoutAdjusted: true,
      redactedScan: true,
      renameNotApplied: true,
      attachmentsReplaced: 3,
      qualityStatus: 'verified',
      warningCodes: ['OCR'],
    });
  });

  it.each([
    ['many', 0],
    ['', 0],
    ['2', 2],
  ])('reads X-Veskor-Attachments-Replaced %j as %d', (value, count) => {
    expect(readExportResult(new Headers({ 'X-Veskor-Attachments-Replaced': value }), blob).attachmentsReplaced).toBe(count);
  });

  it.each(['true', '0', 'yes'])('counts only "1" as a set flag, not %j', (value) => {
    expect(readExportResult(new Headers({ 'X-Veskor-Layout-Adjusted': value }), blob).layoutAdjusted).toBe(false);
  });
});
