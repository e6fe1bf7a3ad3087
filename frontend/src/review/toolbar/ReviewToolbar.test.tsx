import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../../api/backendApi';
import type { Detection } from '../../api/records';
import { ALL_PII_TYPES } from '../../detection/piiTypes';
import '../../i18n/i18n';
import { i18n } from '../../i18n/i18n';
import { detection } from '../../test-support/detections';
import { ReviewToolbarView as ReviewToolbar, type ReviewToolbarProps } from './ReviewToolbar';
import { installMenuEnvironment, renderWithTooltips } from '../../test-support/menuTestKit';

const mix = (statuses: Detection['status'][]) => statuses.map((status, i) => detection({ start: i * 10, end: i * 10 + 4, status }));

function renderToolbar(fields: Partial<ReviewToolbarProps> = {}) {
  const props: ReviewToolbarProps = {
    detections: [],
    confidenceThreshold: 0.5,
    enabledTypes: [...ALL_PII_TYPES],
    customLabels: [],
    disabledLabels: [],
    onToggleLabel: vi.fn(),
    viewMode: 'original',
    isDetecting: false,
    stage: 'idle',
    durationMs: null,
    onSetThreshold: vi.fn(),
    onTogglePiiType: vi.fn(),
    onToggleAllTypes: vi.fn(),
    onToggleViewMode: vi.fn(),
    onConfirmAll: vi.fn(),
    onConfirmHighConfidence: vi.fn(),
    onConfirmAboveThreshold: vi.fn(),
    onResetAll: vi.fn(),
    isBulkLoading: false,
    ...fields,
  };
  renderWithTooltips(<ReviewToolbar {...props} />);
  return props;
}

const counts = () =>
  [...(screen.queryByTestId('status-counts')?.querySelectorAll('[data-status]') ?? [])].map(
    (node) => `${node.getAttribute('data-status')} ${node.textContent}`,
  );

beforeEach(async () => {
  await i18n.changeLanguage('en');
  installMenuEnvironment();
  vi.spyOn(api.profiles, 'list').mockResolvedValue({ profiles: [] });
  vi.spyOn(api.rules, 'list').mockResolvedValue({ rules: [] });
});

describe('the run status', () => {
  it.each([
    { name: 'detecting', fields: { isDetecting: true, stage: 'patterns' }, text: '3 candidates found so far' },
    { name: 'complete in 80 ms', fields: { stage: 'complete', durationMs: 80 }, text: '3 PII detections found' },
    { name: 'complete in 2,345 ms', fields: { stage: 'complete', durationMs: 2345 }, text: '3 PII detections found in 2.3s' },
    { name: 'complete without a duration', fields: { stage: 'complete', durationMs: null }, text: '3 PII detections found' },
  ])('$name shows "$text"', async ({ fields, text }) => {
    renderToolbar({ detections: mix(['pending', 'confirmed', 'rejected']), ...fields });
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it('shows only the counts for another stage', () => {
    renderToolbar({ detections: mix(['pending']), stage: 'error' });
    expect(screen.queryByText(/PII detections found/)).toBeNull();
    expect(counts()).toEqual(['pending 1']);
  });
});

describe('StatusCounts', () => {
  it.each([
    { statuses: [], shown: [] },
    { statuses: ['pending', 'pending'], shown: ['pending 2'] },
    { statuses: ['rejected', 'pending', 'confirmed', 'confirmed'], shown: ['confirmed 2', 'pending 1', 'rejected 1'] },
    { statuses: ['rejected'], shown: ['rejected 1'] },
  ] as { statuses: Detection['status'][]; shown: string[] }[])('for $statuses shows $shown', ({ statuses, shown }) => {
    renderToolbar({ detections: mix(statuses), stage: 'complete', durationMs: 0 });
    expect(counts()).toEqual(shown);
  });
});

describe('the sensitivity slider', () => {
  it.each([
    [0.55, 'Balanced (55%)'],
    [0.7, 'Strict (70%)'],
    [0.4, 'Balanced (40%)'],
    [0.35, 'Aggressive (35%)'],
    [0, 'Aggressive (0%)'],
  ])('at %f reads "%s"', (threshold, text) => {
    renderToolbar({ confidenceThreshold: threshold });
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('reports every movement at once', () => {
    const props = renderToolbar();
    const slider = screen.getByRole('slider', { name: 'Confidence threshold' });
    expect(slider.getAttribute('step')).toBe('0.05');
    fireEvent.change(slider, { target: { value: '0.65' } });
    expect(props.onSetThreshold).toHaveBeenCalledWith(0.65);
  });
});

describe('the preview toggle', () => {
  it.each([
    { mode: 'original' as const, label: 'Original', pressed: 'false' },
    { mode: 'anonymized' as const, label: 'Preview', pressed: 'true' },
  ])('in $mode mode shows "$label" and switches on click', ({ mode, label, pressed }) => {
    const props = renderToolbar({ viewMode: mode });
    const button = screen.getByRole('button', { name: label });
    expect(button.getAttribute('aria-pressed')).toBe(pressed);
    fireEvent.click(button);
    expect(props.onToggleViewMode).toHaveBeenCalledTimes(1);
  });
});

describe('bulk actions during a run', () => {
  it.each([
    { name: 'a streaming run', fields: { isDetecting: true, stage: 'patterns' }, disabled: true },
    { name: 'a completed run', fields: { isDetecting: false, stage: 'complete' }, disabled: false },
  ])('the Accept menu (accept all, above threshold, reset) is disabled only during $name', ({ fields, disabled }) => {
    renderToolbar({ detections: mix(['pending', 'confirmed']), ...fields });
    expect((screen.getByRole('button', { name: /Accept/ }) as HTMLButtonElement).disabled).toBe(disabled);
  });
});
