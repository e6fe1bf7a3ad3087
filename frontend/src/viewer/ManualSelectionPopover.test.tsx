import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n/i18n';
import { i18n } from '../i18n/i18n';
import { ManualSelectionPopover, markTarget, OUTSIDE_PRESS_DELAY_MS } from './ManualSelectionPopover';
import { ADD_BAR_MARGIN, placeAddBar } from './addBarPlacement';
import type { PendingSelection } from './selectionOffsets';
import { chooseOption, installMenuEnvironment, openList } from '../test-support/menuTestKit';

const selection: PendingSelection = { start: 4, end: 8, text: 'Anna', anchorX: 200, anchorY: 100 };

function renderPopover(current: PendingSelection | null = selection) {
  const onMark = vi.fn();
  const onDismiss = vi.fn();
  const view = render(<ManualSelectionPopover selection={current} customLabels={['KUNDE']} onMark={onMark} onDismiss={onDismiss} />);
  return { ...view, onMark, onDismiss };
}

beforeEach(async () => {
  installMenuEnvironment();
  await i18n.changeLanguage('en');
});

describe('markTarget', () => {
  it.each([
    ['PERSON', { type: 'PERSON' }],
    ['label:KUNDE', { type: 'OTHER', customLabel: 'KUNDE' }],
    ['label:', { type: 'OTHER', customLabel: '' }],
  ])('%s → %j', (value, target) => {
    expect(markTarget(value)).toEqual(target);
  });
});

describe('placeAddBar', () => {
  // The text pane of a 1024 px window, right of the documents list.
  const pane = { left: 256, top: 120, right: 704, bottom: 600 };
  const size = { width: 300, height: 40 };
  it.each([
    { name: 'centred above a selection in the middle', anchor: { x: 480, aboveY: 300, belowY: 330 }, place: { left: 330, top: 260 } },
    { name: 'moved right of the documents list for a selection at the left edge', anchor: { x: 270, aboveY: 300, belowY: 330 }, place: { left: 256 + ADD_BAR_MARGIN, top: 260 } },
    { name: 'moved left of the pane\'s right edge', anchor: { x: 700, aboveY: 300, belowY: 330 }, place: { left: 704 - ADD_BAR_MARGIN - 300, top: 260 } },
    { name: 'under a selection on the pane\'s first line', anchor: { x: 480, aboveY: 130, belowY: 160 }, place: { left: 330, top: 160 } },
  ])('$name', ({ anchor, place }) => {
    expect(placeAddBar(anchor, size, pane)).toEqual(place);
  });
});

describe('ManualSelectionPopover', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('renders nothing without a selection', () => {
    const { container } = renderPopover(null);
    expect(container.innerHTML).toBe('');
  });

  it.each([
    { choose: null, call: [4, 8, 'Anna', 'PERSON'] },
    { choose: 'EMAIL', call: [4, 8, 'Anna', 'EMAIL'] },
    { choose: 'label:KUNDE', call: [4, 8, 'Anna', 'OTHER', 'KUNDE'] },
  ])('marks as $choose', ({ choose, call }) => {
    const { onMark } = renderPopover();
    if (choose) chooseOption(screen.getByRole('combobox'), choose);
    fireEvent.click(screen.getByRole('button', { name: 'Mark as PII' }));
    expect(onMark.mock.calls).toEqual([call]);
  });

  it('keeps the chosen type for the next selection while mounted', () => {
    const { rerender, onMark } = renderPopover();
    chooseOption(screen.getByRole('combobox'), 'EMAIL');
    const next = { ...selection, start: 20, end: 24, text: 'Bert' };
    rerender(<ManualSelectionPopover selection={null} customLabels={[]} onMark={onMark} onDismiss={vi.fn()} />);
    rerender(<ManualSelectionPopover selection={next} customLabels={[]} onMark={onMark} onDismiss={vi.fn()} />);
    expect(screen.getByRole('combobox').textContent).toBe('Email');
  });

  it('ignores a press outside during the selecting gesture, then dismisses on one', () => {
    vi.useFakeTimers();
    const { onDismiss } = renderPopover();
    fireEvent.mouseDown(document.body);
    expect(onDismiss).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(OUTSIDE_PRESS_DELAY_MS));
    fireEvent.mouseDown(screen.getByRole('combobox'));
    expect(onDismiss).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'Escape anywhere', act: () => fireEvent.keyDown(document.body, { key: 'Escape' }) },
    { name: 'the dismiss button', act: () => fireEvent.click(screen.getByRole('button', { name: 'Close' })) },
  ])('dismisses with $name', ({ act: dismiss }) => {
    const { onDismiss } = renderPopover();
    dismiss();
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it('closes only the open type list on Escape, keeping the card', () => {
    const { onDismiss } = renderPopover();
    const list = openList(screen.getByRole('combobox'));
    fireEvent.keyDown(list, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onDismiss).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });
});
