// Sorting the detections into the review panel: groups per type and per
// custom label, entries per cluster, and the pending ones below the threshold.
import type { Detection } from '../../api/records';
import { ALL_PII_TYPES } from '../../detection/piiTypes';
import { customLabelOf } from '../../detection/visibility';

export interface PanelGroup {
  /** The type code; OTHER for a label group. */
  type: string;
  customLabel?: string;
  detections: Detection[];
}

export interface PanelSort {
  groups: PanelGroup[];
  possible: Detection[];
  visibleCount: number;
}

/** An entity of a group: the occurrences of one cluster, or a single detection. */
export interface GroupEntry {
  key: string;
  occurrences: Detection[];
  firstOffset: number;
}

const compareCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

const labelOf = (detection: Detection) => (detection.pii_type === 'OTHER' ? customLabelOf(detection) : null);

/** Whether the filters let the detection's type, or its label for a labelled OTHER, through. */
function passesFilters(detection: Detection, enabledTypes: readonly string[], disabledLabels: readonly string[]): boolean {
  const label = labelOf(detection);
  return label !== null ? !disabledLabels.includes(label) : enabledTypes.includes(detection.pii_type);
}

const isPossible = (detection: Detection, threshold: number) =>
  detection.status === 'pending' && detection.confidence < threshold;

/** Distinct clusters count once per group, detections without a cluster once each. */
export function countItems(groups: readonly PanelGroup[]): number {
  let count = 0;
  for (const group of groups) {
    const clusters = new Set<string>();
    for (const detection of group.detections) {
      if (detection.cluster_id) clusters.add(detection.cluster_id);
      else count += 1;
    }
    count += clusters.size;
  }
  return count;
}

/** The groups in type order then label order, the possible detections, and the visible item count. */
export function sortIntoPanel(
  detections: readonly Detection[],
  threshold: number,
  enabledTypes: readonly string[],
  disabledLabels: readonly string[] = [],
): PanelSort {
  const byType = new Map<string, Detection[]>();
  const byLabel = new Map<string, Detection[]>();
  const possible: Detection[] = [];
  for (const detection of detections) {
    if (!passesFilters(detection, enabledTypes, disabledLabels)) continue;
    if (isPossible(detection, threshold)) {
      possible.push(detection);
      continue;
    }
    const label = labelOf(detection);
    const [map, key] = label !== null ? [byLabel, label] : [byType, detection.pii_type];
    const list = map.get(key);
    if (list) list.push(detection);
    else map.set(key, [detection]);
  }

  const typeOrder = [...ALL_PII_TYPES, ...[...byType.keys()].filter((type) => !(ALL_PII_TYPES as readonly string[]).includes(type))];
  const groups: PanelGroup[] = [
    ...typeOrder.flatMap((type) => {
      const list = byType.get(type);
      return list ? [{ type, detections: list }] : [];
    }),
    ...[...byLabel.keys()].sort(compareCodeUnits).map((label) => ({
      type: 'OTHER',
      customLabel: label,
      detections: byLabel.get(label) ?? [],
    })),
  ];
  return { groups, possible, visibleCount: countItems(groups) };
}

/**
 * The entries of one group: each cluster's occurrences in text order, singles
 * on their own; sorted by first offset, with clusters (in order of first
 * appearance) before singles on a tie.
 */
export function groupEntries(detections: readonly Detection[]): GroupEntry[] {
  const clusters = new Map<string, Detection[]>();
  const singles: GroupEntry[] = [];
  for (const detection of detections) {
    if (detection.cluster_id) {
      const members = clusters.get(detection.cluster_id);
      if (members) members.push(detection);
      else clusters.set(detection.cluster_id, [detection]);
    } else {
      singles.push({ key: detection.id, occurrences: [detection], firstOffset: detection.start });
    }
  }
  const clusterEntries = [...clusters].map(([key, members]) => {
    const occurrences = [...members].sort((a, b) => a.start - b.start);
    return { key, occurrences, firstOffset: occurrences[0].start };
  });
  return [...clusterEntries, ...singles].sort((a, b) => a.firstOffset - b.firstOffset);
}

export function statusCounts(detections: readonly Detection[]): { confirmed: number; pending: number } {
  let confirmed = 0;
  let pending = 0;
  for (const detection of detections) {
    if (detection.status === 'confirmed') confirmed += 1;
    else if (detection.status === 'pending') pending += 1;
  }
  return { confirmed, pending };
}
