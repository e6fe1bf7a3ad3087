import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { create } from 'zustand';
import { applyThresholdClasses, applyTypeClasses } from './highlightClasses';
import { subscribeHighlightPasses } from './highlightPasses';

function mark(attributes: Record<string, string>): HTMLElement {
  const element = document.createElement('mark');
  element.className = 'veskor-highlight';
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  document.body.append(element);
  return element;
}

afterEach(() => {
  document.body.innerHTML = '';
});

describe('applyThresholdClasses', () => {
  it.each([
    { confidence: '0.3', threshold: 0.5, hidden: true },
    { confidence: '0.5', threshold: 0.5, hidden: false },
    { confidence: '0.9', threshold: 0.5, hidden: false },
    { confidence: null, threshold: 0.1, hidden: true },
    { confidence: null, threshold: 0, hidden: false },
  ])('confidence $confidence at threshold $threshold → hidden $hidden', ({ confidence, threshold, hidden }) => {
    const element = mark(confidence === null ? {} : { 'data-pii-confidence': confidence });
    element.classList.toggle('hidden-by-threshold', !hidden);
    applyThresholdClasses(threshold);
    expect(element.classList.contains('hidden-by-threshold')).toBe(hidden);
  });

  it('leaves elements that are not marks alone', () => {
    const other = document.createElement('span');
    other.setAttribute('data-pii-confidence', '0');
    document.body.append(other);
    applyThresholdClasses(0.9);
    expect(other.classList.contains('hidden-by-threshold')).toBe(false);
  });
});

describe('applyTypeClasses', () => {
  it.each<{ name: string; attributes: Record<string, string>; enabled: string[]; disabled: string[]; hidden: boolean }>([
    { name: 'enabled type', attributes: { 'data-pii-type': 'PERSON' }, enabled: ['PERSON'], disabled: [], hidden: false },
    { name: 'switched-off type', attributes: { 'data-pii-type': 'EMAIL' }, enabled: ['PERSON'], disabled: [], hidden: true },
    { name: 'missing type', attributes: {}, enabled: ['PERSON'], disabled: [], hidden: true },
    { name: 'label enabled although OTHER is off', attributes: { 'data-pii-type': 'OTHER', 'data-custom-label': 'KUNDE' }, enabled: [], disabled: [], hidden: false },
    { name: 'label disabled although OTHER is on', attributes: { 'data-pii-type': 'OTHER', 'data-custom-label': 'KUNDE' }, enabled: ['OTHER'], disabled: ['KUNDE'], hidden: true },
    { name: 'OTHER without label follows the type', attributes: { 'data-pii-type': 'OTHER' }, enabled: [], disabled: ['KUNDE'], hidden: true },
  ])('$name', ({ attributes, enabled, disabled, hidden }) => {
    const element = mark(attributes);
    element.classList.toggle('hidden-by-type', !hidden);
    applyTypeClasses(new Set(enabled), new Set(disabled));
    expect(element.classList.contains('hidden-by-type')).toBe(hidden);
  });
});

describe('subscribeHighlightPasses', () => {
  let frames: FrameRequestCallback[];
  beforeEach(() => {
    frames = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  });

  const makeStore = () =>
    create<{ confidenceThreshold: number; enabledTypes: string[]; disabledLabels: string[] }>()(() => ({
      confidenceThreshold: 0.5,
      enabledTypes: ['PERSON', 'EMAIL'],
      disabledLabels: [],
    }));

  it('runs the threshold pass on the next frame after the threshold changed', () => {
    const store = makeStore();
    const unsubscribe = subscribeHighlightPasses(store);
    const element = mark({ 'data-pii-confidence': '0.6', 'data-pii-type': 'PERSON' });
    store.setState({ confidenceThreshold: 0.7 });
    expect(element.classList.contains('hidden-by-threshold')).toBe(false);
    expect(frames).toHaveLength(1);
    frames.forEach((frame) => frame(0));
    expect(element.classList.contains('hidden-by-threshold')).toBe(true);
    unsubscribe();
  });

  it('runs the type pass when the types or labels change, and nothing for other changes', () => {
    const store = makeStore();
    const unsubscribe = subscribeHighlightPasses(store);
    const element = mark({ 'data-pii-confidence': '0.9', 'data-pii-type': 'EMAIL' });
    store.setState({ enabledTypes: ['PERSON'] });
    frames.splice(0).forEach((frame) => frame(0));
    expect(element.classList.contains('hidden-by-type')).toBe(true);
    store.setState({ enabledTypes: store.getState().enabledTypes });
    expect(frames).toHaveLength(0);
    unsubscribe();
  });
});
