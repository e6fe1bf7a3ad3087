import { describe, expect, it } from 'vitest';
import type { Project } from '../api/records';
import type { ProcessingLogEntry, RestorabilityReport } from '../api/dataProtectionRecords';
import { certificateFileName } from './certificate';
import { shownProject, mappingState, typedNameMatches } from './mappingSectionRules';
import { chainBadge, dayAfter, entrySummary, filtersToQuery, INITIAL_LOG_FILTERS, logExportFileName } from './processingLogView';
import { reportBoxes, restorabilityOutcome } from './restorabilityReport';

const report = (changes: Partial<RestorabilityReport> = {}): RestorabilityReport => ({
  checked: 2,
  ok: 1,
  findings: [],
  mapping_findings: [],
  destroyed_projects: [],
  ...changes,
});

describe('the restorability outcome', () => {
  it.each([
    ['nothing checked, even with destroyed projects', report({ checked: 0, ok: 0, destroyed_projects: [{ project_id: 'p', project_name: '', destroyed_at: '2026-01-01T00:00:00Z' }] }), 'noDocuments'],
    ['all restorable', report({ ok: 2 }), 'allOk'],
    ['destroyed projects alone', report({ ok: 2, destroyed_projects: [{ project_id: 'p', project_name: 'P', destroyed_at: '2026-01-01T00:00:00Z' }] }), 'allOk'],
    ['a document finding', report({ findings: [{ document_id: 'd', filename: 'a.txt', project_name: '', status: 'stale' }] }), 'report'],
    ['a mapping finding', report({ mapping_findings: [{ project_id: 'p', project_name: '', affected_documents: 2 }] }), 'report'],
  ])('%s', (_, answer, kind) => {
    expect(restorabilityOutcome(answer).kind).toBe(kind);
  });

  it('lists destroyed projects first, then mappings, then documents with their status texts', () => {
    const boxes = reportBoxes(
      report({
        findings: [
          { document_id: 'd1', filename: 'a.txt', project_name: 'P', status: 'stale' },
          { document_id: 'd2', filename: '', project_name: '', status: 'restore_mismatch' },
          { document_id: 'd3', filename: 'c.txt', project_name: '', status: 'drift' },
          { document_id: 'd4', filename: 'd.txt', project_name: '', status: 'text_unreadable' },
          { document_id: 'd5', filename: 'e.txt', project_name: '', status: 'something_new' },
        ],
        mapping_findings: [{ project_id: 'p2', project_name: '', affected_documents: 3 }],
        destroyed_projects: [{ project_id: 'p1', project_name: 'Old', destroyed_at: '2026-01-01T00:00:00Z' }],
      }),
    );
    expect(boxes.map((box) => [box.kind, box.title, box.kind === 'document' ? box.statusKey : null])).toEqual([
      ['destroyed', 'Old', null],
      ['mapping', 'p2', null],
      ['document', 'a.txt', 'restorability.statusStale'],
      ['document', null, 'restorability.statusDrift'],
      ['document', 'c.txt', 'restorability.statusDrift'],
      ['document', 'd.txt', 'restorability.statusTextUnreadable'],
      ['document', 'e.txt', null],
    ]);
  });
});

describe('the certificate file name', () => {
  it.each([
    ['Kanzlei Meier', 'Kanzlei Meier_destruction-certificate.pdf'],
    ['A/B:C', 'A_B_C_destruction-certificate.pdf'],
    ['a//\\::b', 'a_b_destruction-certificate.pdf'],
    ['C:\\Akten', 'C_Akten_destruction-certificate.pdf'],
  ])('%s', (name, file) => {
    expect(certificateFileName(name)).toBe(file);
  });
});

describe('the processing-log filters', () => {
  it.each([
    ['2026-03-31', '2026-04-01'],
    ['2026-12-31', '2027-01-01'],
    ['2028-02-28', '2028-02-29'],
    ['2027-02-28', '2027-03-01'],
  ])('the day after %s is %s', (date, next) => {
    expect(dayAfter(date)).toBe(next);
  });

  it.each([
    ['no filter', INITIAL_LOG_FILTERS, {}],
    ['a project', { ...INITIAL_LOG_FILTERS, projectId: 'p1' }, { projectId: 'p1' }],
    ['an operation', { ...INITIAL_LOG_FILTERS, operation: 'mapping_destroyed' }, { operation: 'mapping_destroyed' }],
    [
      'both dates, the to-date as the start of the next day',
      { ...INITIAL_LOG_FILTERS, dateFrom: '2026-03-01', dateTo: '2026-03-31' },
      { dateFrom: '2026-03-01T00:00:00', dateTo: '2026-04-01T00:00:00' },
    ],
  ])('%s', (_, filters, query) => {
    expect(filtersToQuery(filters)).toEqual(query);
  });

  it('names the export after today in UTC', () => {
    expect(logExportFileName('csv', new Date('2026-12-14T23:30:00-05:00'))).toBe('processing-log_2026-12-15.csv');
  });
});

describe('the chain badge', () => {
  it.each([
    ['ok', null, 'bg-green', 'processingLog.chain.ok', 0],
    ['broken', 17, 'bg-red', 'processingLog.chain.broken', 17],
    ['broken', null, 'bg-red', 'processingLog.chain.broken', 0],
    ['head_mismatch', null, 'bg-amber', 'processingLog.chain.head_mismatch', 0],
    ['head_unverifiable', null, 'bg-gray', 'processingLog.chain.head_unverifiable', 0],
  ] as const)('%s (%s)', (status, seq, colour, labelKey, shownSeq) => {
    const badge = chainBadge({ status, first_broken_seq: seq });
    expect(badge.className).toContain(colour);
    expect(badge.labelKey).toBe(labelKey);
    expect(badge.hintKey).toBe(`${labelKey}Hint`);
    expect(badge.seq).toBe(shownSeq);
  });
});

describe('a log row summary', () => {
  const entry = (changes: Partial<ProcessingLogEntry>): ProcessingLogEntry => ({
    seq: 1,
    operation: 'x',
    created_at: '2026-01-01T00:00:00Z',
    project_name: null,
    project_id: null,
    document_filename: null,
    document_id: null,
    details: null,
    ...changes,
  });
  it.each([
    ['nothing', entry({}), '–'],
    ['a project id and a document id', entry({ project_id: 'p1', document_id: '0123456789abcdef' }), 'p1 · 01234567…'],
    ['names and details', entry({ project_name: 'P', project_id: 'p1', document_filename: 'a.txt', details: { count: 3, format: 'csv' } }), 'P · a.txt · count=3 · format=csv'],
  ])('%s', (_, value, text) => {
    expect(entrySummary(value)).toBe(text);
  });
});

describe('the compliance section', () => {
  const project = (id: string, changes: Partial<Project> = {}): Project => ({ id, name: `P ${id}`, document_count: 0, has_mapping: false, mapping_destroyed_at: null, ...changes });

  it.each([
    ['exact', 'Kanzlei Meier', true],
    ['blanks around', '  Kanzlei Meier ', true],
    ['another case', 'kanzlei meier', false],
    ['other inner spacing', 'Kanzlei  Meier', false],
    ['empty', '', false],
  ])('typed name, %s', (_, typed, matches) => {
    expect(typedNameMatches(typed, 'Kanzlei Meier')).toBe(matches);
  });

  it('shows the chosen project, else the current one, else the first', () => {
    const list = [project('a'), project('b'), project('c')];
    expect(shownProject(list, 'c', list[1])?.id).toBe('c');
    expect(shownProject(list, 'gone', list[1])?.id).toBe('b');
    expect(shownProject(list, null, null)?.id).toBe('a');
    expect(shownProject([], null, null)).toBeNull();
  });

  it.each([
    ['destroyed', { mapping_destroyed_at: '2026-01-01T00:00:00Z' }, 'destroyed'],
    ['a mapping grown after a destruction', { mapping_destroyed_at: '2026-01-01T00:00:00Z', has_mapping: true }, 'destroyable'],
    ['a mapping', { has_mapping: true }, 'destroyable'],
    ['nothing', {}, 'nothing'],
  ])('%s', (_, changes, state) => {
    expect(mappingState(project('a', changes))).toBe(state);
  });
});
