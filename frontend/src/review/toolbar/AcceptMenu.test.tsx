import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import '../../i18n/i18n';
import { i18n } from '../../i18n/i18n';
import { AcceptMenu } from './AcceptMenu';
import { installMenuEnvironment, menuEntries, openMenu, renderWithTooltips } from '../../test-support/menuTestKit';

const handlers = () => ({
  onConfirmAll: vi.fn(),
  onConfirmHighConfidence: vi.fn(),
  onConfirmAboveThreshold: vi.fn(),
  onResetAll: vi.fn(),
});

beforeEach(async () => {
  await i18n.changeLanguage('en');
  installMenuEnvironment();
});

const trigger = () => screen.getByRole('button', { name: /Accept/ });

describe('AcceptMenu', () => {
  it.each([
    {
      name: 'only decided detections',
      pending: 0,
      total: 3,
      threshold: 0.5,
      entries: ['Reset to Pending'],
    },
    {
      name: 'only pending detections',
      pending: 4,
      total: 4,
      threshold: 0.55,
      entries: ['Accept all (4)', 'Accept high confidence (≥70%)', 'Accept all above threshold (≥55%)'],
    },
    {
      name: 'pending and decided detections',
      pending: 2,
      total: 5,
      threshold: 0.7,
      entries: ['Accept all (2)', 'Accept high confidence (≥70%)', 'Accept all above threshold (≥70%)', '---', 'Reset to Pending'],
    },
  ])('with $name offers $entries', ({ pending, total, threshold, entries }) => {
    renderWithTooltips(
      <AcceptMenu {...handlers()} currentThreshold={threshold} pendingCount={pending} totalCount={total} disabled={false} />,
    );
    openMenu(trigger());
    expect(menuEntries()).toEqual(entries);
  });

  it.each([
    ['Accept all (1)', 'onConfirmAll'],
    ['Accept high confidence (≥70%)', 'onConfirmHighConfidence'],
    ['Accept all above threshold (≥50%)', 'onConfirmAboveThreshold'],
    ['Reset to Pending', 'onResetAll'],
  ] as const)('"%s" calls %s', (text, handler) => {
    const calls = handlers();
    renderWithTooltips(<AcceptMenu {...calls} currentThreshold={0.5} pendingCount={1} totalCount={2} disabled={false} />);
    openMenu(trigger());
    fireEvent.click(screen.getByRole('menuitem', { name: text }));
    expect(calls[handler]).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'without detections', total: 0, disabled: false },
    { name: 'while a bulk action runs', total: 2, disabled: true },
  ])('is disabled $name', ({ total, disabled }) => {
    renderWithTooltips(<AcceptMenu {...handlers()} currentThreshold={0.5} pendingCount={total} totalCount={total} disabled={disabled} />);
    expect((trigger() as HTMLButtonElement).disabled).toBe(true);
    expect(trigger().getAttribute('data-tour')).toBe('toolbar-accept');
  });
});
