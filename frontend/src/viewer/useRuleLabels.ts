// The custom rules as the viewer needs them: their labels and the signature of the enabled ones.
import { useEffect, useState } from 'react';
import { api } from '../api/backendApi';
import type { JsonObject } from '../api/records';
import { RULES_UPDATED_EVENT } from '../lib/rulesEvents';
import { isTourDemoDocument } from '../tour/demoDocument';

export interface RuleSummary {
  labels: string[];
  signature: string;
  loaded: boolean;
}

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Distinct non-empty labels of all rules, sorted; ids of the enabled rules, sorted and joined by ",". */
export function summarizeRules(rules: readonly JsonObject[]): Omit<RuleSummary, 'loaded'> {
  const labels = new Set<string>();
  const enabled: string[] = [];
  for (const rule of rules) {
    if (typeof rule.label === 'string' && rule.label !== '') labels.add(rule.label);
    if (rule.enabled === true && rule.id !== undefined && rule.id !== null) enabled.push(String(rule.id));
  }
  return { labels: [...labels].sort(byCodeUnits), signature: enabled.sort(byCodeUnits).join(',') };
}

const NOT_LOADED: RuleSummary = { labels: [], signature: '', loaded: false };

/** Reads the rules on mount, for every document and on every rules-updated event; failures keep what was held. */
export function useRuleLabels(documentId: string | null): RuleSummary {
  const [summary, setSummary] = useState<RuleSummary>(NOT_LOADED);

  useEffect(() => {
    let live = true;
    // The tour's sample letter lives only in the page; its view asks the backend nothing.
    if (isTourDemoDocument(documentId)) return;
    const load = () => {
      api.rules
        .list()
        .then((answer) => {
          if (live) setSummary({ ...summarizeRules(answer.rules ?? []), loaded: true });
        })
        .catch(() => undefined);
    };
    load();
    window.addEventListener(RULES_UPDATED_EVENT, load);
    return () => {
      live = false;
      window.removeEventListener(RULES_UPDATED_EVENT, load);
    };
  }, [documentId]);

  return summary;
}

export { byCodeUnits };
