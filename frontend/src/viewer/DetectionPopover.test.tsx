import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Detection } from '../api/records';
import '../i18n/i18n';
import { i18n } from '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import { detection } from '../test-support/detections';
import { confidenceLevelKey, DetectionPopover } from './DetectionPopover';

class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

function renderOpen(item: Detection, customLabels: string[] = []) {
  const callbacks = { onConfirm: vi.fn(), onReject: vi.fn(), onReclassify: vi.fn(), onOpenChange: vi.fn() };
  function Harness() {
    const [open, setOpen] = useState(true);
    return (
      <DetectionPopover
        detection={item}
        isOpen={open}
        onOpenChange={(next) => {
          callbacks.onOpenChange(next);
          setOpen(next);
        }}
        onConfirm={callbacks.onConfirm}
        onReject={callbacks.onReject}
        onReclassify={callbacks.onReclassify}
        customLabels={customLabels}
      >
        <mark tabIndex={0} data-detection-id={item.id}>
          {item.text}
        </mark>
      </DetectionPopover>
    );
  }
  render(<Harness />);
  return callbacks;
}

const dialog = () => screen.getByRole('dialog');
const button = (name: string) => within(dialog()).getByRole('button', { name: new RegExp(name) }) as HTMLButtonElement;

beforeEach(async () => {
  vi.stubGlobal('ResizeObserver', NoResizeObserver);
  await i18n.changeLanguage('en');
  useDetectionStore.setState({ isDetecting: false });
});

describe('DetectionPopover', () => {
  it.each([
    { status: 'pending' as const, confirm: ['Confirm', false], reject: ['Reject', false] },
    { status: 'confirmed' as const, confirm: ['Confirmed', true], reject: ['Reject', false] },
    { status: 'rejected' as const, confirm: ['Confirm', false], reject: ['Rejected', true] },
  ])('a $status detection offers $confirm and $reject', ({ status, confirm, reject }) => {
    renderOpen(detection({ id: 'd1', start: 0, end: 4, status }));
    const confirmButton = button('^Confirm');
    const rejectButton = button('^Reject');
    expect([confirmButton.textContent, confirmButton.disabled]).toEqual(confirm);
    expect([rejectButton.textContent, rejectButton.disabled]).toEqual(reject);
  });

  it('confirms a rejected detection and closes', () => {
    const callbacks = renderOpen(detection({ id: 'd1', start: 0, end: 4, status: 'rejected' }));
    fireEvent.click(button('^Confirm'));
    expect(callbacks.onConfirm).toHaveBeenCalledTimes(1);
    expect(callbacks.onOpenChange).toHaveBeenLastCalledWith(false);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    { id: 'local-7', isDetecting: true, locked: true, hint: 'Available once detection has finished.' },
    { id: 'local-7', isDetecting: false, locked: true, hint: 'This finding was not saved. Run detection again to review it.' },
    { id: '4f1c', isDetecting: true, locked: false, hint: null },
  ])('detection $id while detecting=$isDetecting: actions locked $locked', ({ id, isDetecting, locked, hint }) => {
    useDetectionStore.setState({ isDetecting });
    renderOpen(detection({ id, start: 0, end: 4 }));
    expect([button('^Confirm').disabled, button('^Reject').disabled, button('Reclassify').disabled]).toEqual([locked, locked, locked]);
    const hints = ['Available once detection has finished.', 'This finding was not saved. Run detection again to review it.'];
    expect(hints.filter((text) => within(dialog()).queryByText(text) !== null)).toEqual(hint ? [hint] : []);
  });

  it('shows the type, the confidence with its level and the sources', () => {
    renderOpen(detection({ id: 'd1', start: 0, end: 4, pii_type: 'EMAIL', confidence: 0.6, source: 'pattern, ner' }));
    expect(within(dialog()).getByText('Email')).toBeTruthy();
    expect(within(dialog()).getByText('60% · Medium')).toBeTruthy();
    expect(within(dialog()).getByText('Pattern match · Model')).toBeTruthy();
  });
});

describe('confidenceLevelKey', () => {
  it.each([
    [0.9, 'review.confidenceHigh'],
    [0.6, 'review.confidenceMedium'],
    [0.59, 'review.confidenceLow'],
  ])('%f → %s', (confidence, key) => {
    expect(confidenceLevelKey(confidence)).toBe(key);
  });
});

describe('reclassifying from the popover', () => {
  const openMenu = () => {
    fireEvent.keyDown(button('Reclassify'), { key: 'Enter' });
    return screen.getByRole('menu');
  };

  it.each([
    { choose: 'Person', expected: ['PERSON'] },
    { choose: 'Other', expected: ['OTHER'] },
    { choose: 'KUNDE', expected: ['OTHER', 'KUNDE'] },
  ])('choosing $choose calls back with $expected', ({ choose, expected }) => {
    const callbacks = renderOpen(detection({ id: 'd1', start: 0, end: 4, pii_type: 'PERSON' }), ['KUNDE']);
    const menu = openMenu();
    fireEvent.click(within(menu).getByRole('menuitem', { name: new RegExp(`^${choose}`) }));
    expect(callbacks.onReclassify.mock.calls).toEqual([expected]);
  });

  it('lists the custom labels only when there are some', () => {
    renderOpen(detection({ id: 'd1', start: 0, end: 4 }));
    expect(within(openMenu()).queryByText('Custom types')).toBeNull();
  });
});

describe('the focus after the popover closes', () => {
  it.each([
    { name: 'Escape', close: () => fireEvent.keyDown(document.activeElement!, { key: 'Escape' }), markFocused: true },
    { name: 'a decision', close: () => fireEvent.click(button('^Confirm')), markFocused: true },
    { name: 'moving elsewhere', close: () => document.getElementById('elsewhere')!.focus(), markFocused: false },
  ])('after $name the mark has it: $markFocused', async ({ close, markFocused }) => {
    const outside = document.createElement('button');
    outside.id = 'elsewhere';
    document.body.append(outside);
    renderOpen(detection({ id: 'd1', start: 0, end: 4 }));
    await waitFor(() => expect(dialog().contains(document.activeElement)).toBe(true));
    close();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    const mark = document.querySelector('mark[data-detection-id="d1"]');
    expect(document.activeElement === mark).toBe(markFocused);
    outside.remove();
  });
});

