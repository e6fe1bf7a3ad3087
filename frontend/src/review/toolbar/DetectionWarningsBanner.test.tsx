import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import '../../i18n/i18n';
import { i18n } from '../../i18n/i18n';
import { useDetectionStore, type DetectionWarning } from '../../stores/detectionStore';
import { DetectionWarningsBanner } from './DetectionWarningsBanner';

beforeEach(async () => {
  await i18n.changeLanguage('en');
  useDetectionStore.getState().clearDetections();
});

const paragraphs = () => [...document.querySelectorAll('[role="status"] p')].map((p) => p.textContent);

describe('DetectionWarningsBanner', () => {
  it('shows nothing without warnings', () => {
    const { container } = render(<DetectionWarningsBanner />);
    expect(container.innerHTML).toBe('');
  });

  it.each([
    {
      name: 'a known reason by its own text',
      warning: { reason: 'slm_lighter_model', message: 'ignored' },
      text: 'Low on memory. Veskor is using a lighter AI model. Close other apps and re-run for top accuracy.',
    },
    { name: 'an unknown reason by its message', warning: { reason: 'gpu_gone', message: 'The GPU went away.' }, text: 'The GPU went away.' },
    {
      name: 'an unknown reason without a message by the general notice',
      warning: { reason: 'gpu_gone', message: '' },
      text: "Running in reduced-accuracy mode: some detection models aren't loaded.",
    },
  ])('shows $name', ({ warning, text }) => {
    useDetectionStore.getState()._addWarning(warning);
    render(<DetectionWarningsBanner />);
    expect(paragraphs()).toEqual([text]);
  });

  it('shows one paragraph per warning in the store’s order and closes them all', () => {
    const warnings: DetectionWarning[] = [
      { reason: 'rule_budget_exhausted', message: '' },
      { reason: 'x', message: 'second' },
    ];
    for (const warning of warnings) useDetectionStore.getState()._addWarning(warning);
    render(<DetectionWarningsBanner />);
    expect(paragraphs()).toHaveLength(2);
    expect(paragraphs()[1]).toBe('second');
    fireEvent.click(screen.getByTitle('Close'));
    expect(useDetectionStore.getState().warnings).toEqual([]);
    expect(screen.queryByRole('status')).toBeNull();
  });
});
