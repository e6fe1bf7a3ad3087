// Values the viewer derives from the stores: the labels it offers and whether the inputs drifted.
import { useMemo, useRef } from 'react';
import type { Detection, JsonObject } from '../api/records';
import { customLabelOf } from '../detection/visibility';
import { byCodeUnits } from './useRuleLabels';

/** Distinct custom labels of the OTHER detections, sorted by code units. */
export function detectionLabels(detections: readonly Detection[]): string[] {
  const labels = new Set<string>();
  for (const detection of detections) {
    if (detection.pii_type !== 'OTHER') continue;
    const label = customLabelOf(detection);
    if (label) labels.add(label);
  }
  return [...labels].sort(byCodeUnits);
}

export interface CurrentInputs {
  detectionLanguage: string;
  detectionDepth: string;
  publicAuthoritiesArePii: boolean;
  ruleSignature: string;
  rulesLoaded: boolean;
}

/** True when the last run's inputs differ from the current settings and rules (only once the rules are known). */
export function inputsDrifted(detected: JsonObject | null, current: CurrentInputs): boolean {
  if (!detected || !current.rulesLoaded) return false;
  return (
    detected.language !== current.detectionLanguage ||
    detected.depth !== current.detectionDepth ||
    detected.publicAuthoritiesArePii !== current.publicAuthoritiesArePii ||
    detected.ruleSig !== current.ruleSignature
  );
}

const sameLabels = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((label, index) => label === b[index]);

/** The list itself, or the one held before when that has the same labels, so views given it need not render again. */
function useSameLabels(labels: string[]): string[] {
  const held = useRef(labels);
  if (held.current !== labels && !sameLabels(held.current, labels)) held.current = labels;
  return held.current;
}

export function useLabelLists(detections: readonly Detection[], ruleLabels: readonly string[]) {
  // A change of the detections seldom changes the labels; every line of the body is given them.
  const fromDetections = useSameLabels(useMemo(() => detectionLabels(detections), [detections]));
  const all = useSameLabels(useMemo(() => [...new Set([...fromDetections, ...ruleLabels])].sort(byCodeUnits), [fromDetections, ruleLabels]));
  return { detectionLabels: fromDetections, allLabels: all };
}
