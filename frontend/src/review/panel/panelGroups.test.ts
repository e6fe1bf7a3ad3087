import { describe, expect, it } from 'vitest';
import type { Detection } from '../../api/records';
import { ALL_PII_TYPES } from '../../detection/piiTypes';
import { detection } from '../../test-support/detections';
import { groupEntries, sortIntoPanel } from './panelGroups';

const ALL = [...ALL_PII_TYPES];
const labelled = (label: string, fields: Partial<Detection> & Pick<Detection, 'start' | 'end'>) =>
  detection({ pii_type: 'OTHER', metadata_json: JSON.stringify({ custom_label: label }), ...fields });

const summary = (result: ReturnType<typeof sortIntoPanel>) => ({
  groups: result.groups.map((group) => [group.customLabel ?? group.type, group.detections.map((item) => item.id)]),
  possible: result.possible.map((item) => item.id),
  count: result.visibleCount,
});

describe('sorting detections into the panel', () => {
  const cases: {
    name: string;
    detections: Detection[];
    threshold?: number;
    enabled?: string[];
    disabledLabels?: string[];
    expected: ReturnType<typeof summary>;
  }[] = [
    {
      name: 'types in the fixed type order, then labels in code-unit order',
      detections: [
        labelled('b-label', { id: 'l1', start: 0, end: 1 }),
        detection({ id: 'e', pii_type: 'EMAIL', start: 2, end: 3 }),
        labelled('Z-label', { id: 'l2', start: 4, end: 5 }),
        detection({ id: 'p', pii_type: 'PERSON', start: 6, end: 7 }),
      ],
      expected: { groups: [['PERSON', ['p']], ['EMAIL', ['e']], ['Z-label', ['l2']], ['b-label', ['l1']]], possible: [], count: 4 },
    },
    {
      name: 'a confirmed detection below the threshold stays in its group; a pending one of the same confidence is possible',
      detections: [
        detection({ id: 'c', start: 0, end: 1, confidence: 0.3, status: 'confirmed' }),
        detection({ id: 'p', start: 2, end: 3, confidence: 0.3, status: 'pending' }),
        detection({ id: 'r', start: 4, end: 5, confidence: 0.3, status: 'rejected' }),
      ],
      threshold: 0.5,
      expected: { groups: [['PERSON', ['c', 'r']]], possible: ['p'], count: 2 },
    },
    {
      name: 'switched-off types and disabled labels are left out, also from the possible list',
      detections: [
        detection({ id: 'phone', pii_type: 'PHONE', start: 0, end: 1 }),
        detection({ id: 'phoneLow', pii_type: 'PHONE', start: 2, end: 3, confidence: 0.1 }),
        labelled('Secret', { id: 'off', start: 4, end: 5 }),
        labelled('Secret', { id: 'offLow', start: 6, end: 7, confidence: 0.1 }),
        labelled('Kept', { id: 'kept', start: 8, end: 9 }),
      ],
      enabled: ['PERSON'],
      disabledLabels: ['Secret'],
      expected: { groups: [['Kept', ['kept']]], possible: [], count: 1 },
    },
    {
      name: 'a labelled OTHER detection shows even with OTHER switched off; a plain one does not',
      detections: [labelled('Case', { id: 'l', start: 0, end: 1 }), detection({ id: 'o', pii_type: 'OTHER', start: 2, end: 3 })],
      enabled: ['PERSON'],
      expected: { groups: [['Case', ['l']]], possible: [], count: 1 },
    },
    {
      name: 'a cluster counts once per group, singles once each',
      detections: [
        detection({ id: 'a1', start: 0, end: 1, cluster_id: 'A' }),
        detection({ id: 'a2', start: 5, end: 6, cluster_id: 'A' }),
        detection({ id: 'a3', pii_type: 'EMAIL', start: 8, end: 9, cluster_id: 'A' }),
        detection({ id: 's', start: 10, end: 11 }),
      ],
      expected: { groups: [['PERSON', ['a1', 'a2', 's']], ['EMAIL', ['a3']]], possible: [], count: 3 },
    },
    {
      name: 'every type switched off leaves nothing visible',
      detections: [detection({ id: 'p', start: 0, end: 1 }), detection({ id: 'low', start: 2, end: 3, confidence: 0.1 })],
      enabled: [],
      expected: { groups: [], possible: [], count: 0 },
    },
  ];

  it.each(cases)('$name', ({ detections, threshold = 0.5, enabled = ALL, disabledLabels = [], expected }) => {
    expect(summary(sortIntoPanel(detections, threshold, enabled, disabledLabels))).toEqual(expected);
  });
});

describe('the entries of a group', () => {
  const entries = (detections: Detection[]) =>
    groupEntries(detections).map((entry) => [entry.key, entry.occurrences.map((item) => item.id)]);

  it.each([
    {
      name: 'a cluster is ordered by text position and placed at its first occurrence',
      detections: [
        detection({ id: 'late', start: 50, end: 51, cluster_id: 'C' }),
        detection({ id: 'single', start: 20, end: 21 }),
        detection({ id: 'early', start: 10, end: 11, cluster_id: 'C' }),
      ],
      expected: [
        ['C', ['early', 'late']],
        ['single', ['single']],
      ],
    },
    {
      name: 'on a tie clusters come first, in the order their ids appeared, then singles',
      detections: [
        detection({ id: 's', start: 5, end: 6 }),
        detection({ id: 'y1', start: 5, end: 6, cluster_id: 'Y' }),
        detection({ id: 'x1', start: 5, end: 6, cluster_id: 'X' }),
        detection({ id: 'y2', start: 9, end: 10, cluster_id: 'Y' }),
      ],
      expected: [
        ['Y', ['y1', 'y2']],
        ['X', ['x1']],
        ['s', ['s']],
      ],
    },
  ])('$name', ({ detections, expected }) => {
    expect(entries(detections)).toEqual(expected);
  });

  it('splits a cluster whose member was reclassified into a cluster of two and a single', () => {
    const cluster = [
      detection({ id: 'a', start: 0, end: 3, cluster_id: 'K' }),
      detection({ id: 'b', start: 10, end: 13, cluster_id: 'K' }),
      detection({ id: 'c', start: 20, end: 23, cluster_id: 'K', pii_type: 'ORGANIZATION' }),
    ];
    const { groups } = sortIntoPanel(cluster, 0.5, ALL);
    expect(groups.map((group) => [group.type, entries(group.detections)])).toEqual([
      ['PERSON', [['K', ['a', 'b']]]],
      ['ORGANIZATION', [['K', ['c']]]],
    ]);
  });
});
