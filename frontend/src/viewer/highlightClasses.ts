// The two DOM passes that bring the marks already in the page up to date after a
// change of the sensitivity threshold or of the switched-off types and labels,
// without re-rendering the text.

export const HIGHLIGHT_CLASS = 'veskor-highlight';
export const HIDDEN_BY_THRESHOLD_CLASS = 'hidden-by-threshold';
export const HIDDEN_BY_TYPE_CLASS = 'hidden-by-type';

/** The switched-on types or off labels, as the store's lists or as sets. */
export type NameSet = ReadonlySet<string> | readonly string[];

const asSet = (names: NameSet): ReadonlySet<string> => (names instanceof Set ? names : new Set(names));

function marks(root: ParentNode): NodeListOf<HTMLElement> {
  return root.querySelectorAll<HTMLElement>(`.${HIGHLIGHT_CLASS}`);
}

/** True when a mark of this confidence is dimmed by the threshold. */
export function isBelowThreshold(confidence: number, threshold: number): boolean {
  return confidence < threshold;
}

/** True when a mark of this type and custom label is switched off. */
export function isHiddenByType(
  piiType: string,
  customLabel: string | null | undefined,
  enabledTypes: ReadonlySet<string>,
  disabledLabels: ReadonlySet<string> = new Set(),
): boolean {
  if (customLabel != null) return disabledLabels.has(customLabel);
  return !enabledTypes.has(piiType);
}

export function applyThresholdClasses(threshold: number, root: ParentNode = document): void {
  for (const mark of marks(root)) {
    const raw = mark.getAttribute('data-pii-confidence');
    const confidence = raw === null || raw === '' ? 0 : Number(raw);
    mark.classList.toggle(HIDDEN_BY_THRESHOLD_CLASS, isBelowThreshold(Number.isNaN(confidence) ? 0 : confidence, threshold));
  }
}

export function applyTypeClasses(enabledTypes: NameSet, disabledLabels: NameSet = [], root: ParentNode = document): void {
  const enabled = asSet(enabledTypes);
  const disabled = asSet(disabledLabels);
  for (const mark of marks(root)) {
    const hidden = isHiddenByType(
      mark.getAttribute('data-pii-type') ?? '',
      mark.getAttribute('data-custom-label'),
      enabled,
      disabled,
    );
    mark.classList.toggle(HIDDEN_BY_TYPE_CLASS, hidden);
  }
}
