import { act, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Detection } from '../api/records';
import { i18n } from '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import { detection } from '../test-support/detections';
import { installFakeIntersectionObserver } from '../test-support/fakeIntersectionObserver';
import { DocumentText, type DocumentTextProps } from './DocumentText';

const ALL_TYPES = ['PERSON', 'EMAIL', 'OTHER'];

function renderBody(props: Partial<DocumentTextProps> & Pick<DocumentTextProps, 'text' | 'detections'>) {
  return render(
    <DocumentText
      viewMode="original"
      enabledTypes={ALL_TYPES}
      confidenceThreshold={0.5}
      selectedDetectionId={null}
      onDetectionClick={vi.fn()}
      onConfirm={vi.fn()}
      onReject={vi.fn()}
      onReclassify={vi.fn()}
      customLabels={[]}
      {...props}
    />,
  );
}

const marksOf = (container: HTMLElement) =>
  [...container.querySelectorAll('mark.veskor-highlight')].map((element) => [element.getAttribute('data-detection-id'), element.textContent]);

beforeEach(() => {
  useDetectionStore.setState({ confidenceThreshold: 0.5, enabledTypes: ALL_TYPES, disabledLabels: [] });
});

afterEach(async () => {
  vi.unstubAllGlobals();
  await i18n.changeLanguage('en');
});

describe('marks of the document body', () => {
  beforeEach(() => {
    installFakeIntersectionObserver();
  });

  it.each<{ name: string; text: string; detections: Detection[]; marks: [string, string][] }>([
    {
      name: 'overlapping [0,5) and [3,8): the later one shows only its part beyond the earlier',
      text: '0123456789',
      detections: [detection({ start: 0, end: 5 }), detection({ start: 3, end: 8 })],
      marks: [['d0-5', '01234'], ['d3-8', '567']],
    },
    {
      name: 'a detection inside another has no mark',
      text: '0123456789',
      detections: [detection({ start: 2, end: 4 }), detection({ start: 0, end: 10 })],
      marks: [['d0-10', '0123456789']],
    },
    {
      name: 'same start: the one earlier in the list owns the shared characters',
      text: '0123456789',
      detections: [detection({ id: 'first', start: 0, end: 4 }), detection({ id: 'second', start: 0, end: 6 })],
      marks: [['first', '0123'], ['second', '45']],
    },
    {
      name: 'a detection across a line break has a mark on each line',
      text: 'ab\ncd',
      detections: [detection({ id: 'span', start: 1, end: 4 })],
      marks: [['span', 'b'], ['span', 'c']],
    },
    {
      name: 'offsets after an emoji count UTF-16 code units',
      text: '😀 Anna',
      detections: [detection({ id: 'anna', start: 3, end: 7 })],
      marks: [['anna', 'Anna']],
    },
  ])('$name', async ({ text, detections, marks }) => {
    const { container } = renderBody({ text, detections });
    await waitFor(() => expect(marksOf(container)).toEqual(marks));
  });

  it('renders an empty line as a no-break space without a mark', async () => {
    const { container } = renderBody({ text: 'ab\n\ncd', detections: [detection({ start: 0, end: 6 })] });
    await waitFor(() => expect(marksOf(container)).toHaveLength(2));
    const empty = container.querySelector('[data-paragraph-index="1"]');
    expect(empty?.textContent).toBe('\u00a0');
    expect(empty?.querySelector('mark')).toBeNull();
  });

  it('carries the review hooks on each mark', async () => {
    const other = detection({ id: 'k', start: 0, end: 2, pii_type: 'OTHER', metadata_json: '{"custom_label":"KUNDE"}', confidence: 0.75, status: 'confirmed' });
    const { container } = renderBody({ text: 'ab', detections: [other] });
    await waitFor(() => expect(container.querySelector('mark')).not.toBeNull());
    const element = container.querySelector('mark')!;
    expect({
      confidence: element.getAttribute('data-pii-confidence'),
      type: element.getAttribute('data-pii-type'),
      label: element.getAttribute('data-custom-label'),
      status: element.getAttribute('data-pii-status'),
      role: element.getAttribute('role'),
      name: element.getAttribute('aria-label'),
    }).toEqual({ confidence: '0.75', type: 'OTHER', label: 'KUNDE', status: 'confirmed', role: 'button', name: 'KUNDE: xx (75% confidence)' });
  });

  it.each([
    { language: 'en', name: 'Address: Hauptstr. 1 (75% confidence)' },
    { language: 'de', name: 'Adresse: Hauptstr. 1 (75 % Konfidenz)' },
  ])('names a mark in the app language ($language)', async ({ language, name }) => {
    await i18n.changeLanguage(language);
    const address = detection({ id: 'a', start: 0, end: 11, pii_type: 'ADDRESS', text: 'Hauptstr. 1', confidence: 0.754 });
    const { container } = renderBody({ text: 'Hauptstr. 1 ', detections: [address], enabledTypes: ['ADDRESS'] });
    await waitFor(() => expect(container.querySelector('mark')?.getAttribute('aria-label')).toBe(name));
  });

  it('shows the placeholder on every line a detection spans in the preview', async () => {
    const { container } = renderBody({ text: 'ab\ncd', detections: [detection({ id: 'span', start: 1, end: 4, confidence: 0.9 })], viewMode: 'anonymized' });
    await waitFor(() => expect(marksOf(container)).toEqual([['span', '[PERSON_1]'], ['span', '[PERSON_1]']]));
  });
});

describe('the selected detection', () => {
  it('gets the ring on each of its marks and is scrolled to', async () => {
    installFakeIntersectionObserver();
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.getAttribute('data-detection-id') ?? '');
    };
    const detections = [detection({ id: 'a', start: 0, end: 1 }), detection({ id: 'span', start: 3, end: 7 })];
    const { container, rerender } = renderBody({ text: 'ab\ncd\nef', detections });
    await waitFor(() => expect(marksOf(container)).toHaveLength(3));
    rerender(
      <DocumentText text={'ab\ncd\nef'} detections={detections} viewMode="original" enabledTypes={ALL_TYPES} confidenceThreshold={0.5}
        selectedDetectionId="span" onDetectionClick={vi.fn()} onConfirm={vi.fn()} onReject={vi.fn()} onReclassify={vi.fn()} customLabels={[]} />,
    );
    const ringed = [...container.querySelectorAll('mark')].map((mark) => [mark.getAttribute('data-detection-id'), mark.classList.contains('ring-2')]);
    expect(ringed).toEqual([['a', false], ['span', true], ['span', true]]);
    expect(scrolled).toEqual(['span']);
    delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
  });
});

describe('selecting a detection on a far line', () => {
  it('scrolls its line into view', async () => {
    installFakeIntersectionObserver(() => false);
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.getAttribute('data-paragraph-index') ?? '');
    };
    const detections = [detection({ id: 'far', start: 6, end: 8 })];
    const props = { text: 'ab\ncd\nef', detections, viewMode: 'original' as const, enabledTypes: ALL_TYPES, confidenceThreshold: 0.5 };
    const callbacks = { onDetectionClick: vi.fn(), onConfirm: vi.fn(), onReject: vi.fn(), onReclassify: vi.fn(), customLabels: [] };
    const { rerender } = render(<DocumentText {...props} {...callbacks} selectedDetectionId={null} />);
    rerender(<DocumentText {...props} {...callbacks} selectedDetectionId="far" />);
    expect(scrolled).toEqual(['2']);
    delete (Element.prototype as { scrollIntoView?: unknown }).scrollIntoView;
  });
});

describe('lazy marks', () => {
  it('keeps lines outside the margin as plain text', async () => {
    installFakeIntersectionObserver((element) => element.getAttribute('data-paragraph-index') === '0');
    const { container } = renderBody({ text: 'ab\ncd', detections: [detection({ id: 'a', start: 0, end: 1 }), detection({ id: 'c', start: 3, end: 4 })] });
    await waitFor(() => expect(marksOf(container)).toEqual([['a', 'a']]));
    expect(container.querySelector('[data-paragraph-index="1"]')?.innerHTML).toBe('cd');
  });

  it('gives a line that comes into view the classes of the current filters from the first paint', async () => {
    let inView = false;
    const observer = installFakeIntersectionObserver(() => inView);
    const { container } = renderBody({
      text: 'ab cd',
      detections: [detection({ id: 'low', start: 0, end: 2, confidence: 0.6 }), detection({ id: 'mail', start: 3, end: 5, pii_type: 'EMAIL', confidence: 0.95 })],
    });
    act(() => useDetectionStore.setState({ confidenceThreshold: 0.8, enabledTypes: ['PERSON'] }));
    inView = true;
    act(() => observer.reportAll());
    await waitFor(() => expect(container.querySelectorAll('mark')).toHaveLength(2));
    const [low, mail] = container.querySelectorAll('mark');
    expect([low.classList.contains('hidden-by-threshold'), low.classList.contains('hidden-by-type')]).toEqual([true, false]);
    expect([mail.classList.contains('hidden-by-threshold'), mail.classList.contains('hidden-by-type')]).toEqual([false, true]);
  });

  it('uses the scroll container as root with three container heights of margin', () => {
    const observer = installFakeIntersectionObserver();
    renderBody({ text: 'ab', detections: [] });
    const [made] = observer.observers;
    expect(made.options).toMatchObject({ rootMargin: '300% 0px', threshold: 0 });
  });
});

describe('search paint in the body', () => {
  it('locates each match in its line, marked or plain, with the current one apart', async () => {
    installFakeIntersectionObserver((element) => element.getAttribute('data-paragraph-index') === '0');
    const registry = new Map<string, { ranges: Range[] }>();
    vi.stubGlobal('CSS', { highlights: registry });
    vi.stubGlobal('Highlight', class { ranges: Range[]; constructor(...ranges: Range[]) { this.ranges = ranges; } });
    const text = 'Anna Schmidt\nbei Anna';
    const { container } = renderBody({
      text,
      detections: [detection({ id: 'a', start: 0, end: 4 })],
      searchMatches: [[0, 4], [17, 21]],
      searchCurrentIndex: 1,
      searchEnabled: true,
    });
    await waitFor(() => expect(container.querySelector('mark')).not.toBeNull());
    const placed = (name: string) =>
      registry.get(name)?.ranges.map((range) => [range.toString(), (range.startContainer.parentElement?.closest('[data-paragraph-index]'))?.getAttribute('data-paragraph-index')]);
    expect([placed('veskor-search'), placed('veskor-search-current')]).toEqual([[['Anna', '0']], [['Anna', '1']]]);
  });
});
