import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Detection } from '../../api/records';
import { ALL_PII_TYPES } from '../../detection/piiTypes';
import { useDocumentStore } from '../../stores/documentStore';
import { detection } from '../../test-support/detections';
import { ReviewPanelView as ReviewPanel, type ReviewPanelProps } from './ReviewPanel';

function renderPanel(detections: Detection[], props: Partial<ReviewPanelProps> = {}) {
  const handlers = {
    onScrollTo: vi.fn(),
    onConfirm: vi.fn(),
    onReject: vi.fn(),
    onConfirmCluster: vi.fn(),
    onRejectCluster: vi.fn(),
    onPromote: vi.fn(),
  };
  render(
    <ReviewPanel
      detections={detections}
      activeDetectionId={null}
      confidenceThreshold={0.5}
      enabledTypes={[...ALL_PII_TYPES]}
      isDetectionComplete
      {...handlers}
      {...props}
    />,
  );
  return handlers;
}

beforeEach(() => {
  useDocumentStore.setState({ id: null });
});

describe('ReviewPanel', () => {
  it('folds three occurrences of one entity into one row whose actions cover all of them', () => {
    const occurrences = [
      detection({ id: 'm1', text: 'Anna', start: 0, end: 4, cluster_id: 'K', status: 'confirmed' }),
      detection({ id: 'm2', text: 'Anna Roth', start: 10, end: 19, cluster_id: 'K', confidence: 0.95 }),
      detection({ id: 'm3', text: 'Anna', start: 30, end: 34, cluster_id: 'K' }),
    ];
    const handlers = renderPanel(occurrences);
    expect(screen.getByText('1 item visible')).toBeTruthy();
    const row = screen.getByText('Anna Roth').closest('[role="button"]') as HTMLElement;
    expect(within(row).getByTitle('Appears 3 times in the document').textContent).toBe('×3');
    expect(within(row).getByText('95%')).toBeTruthy();
    fireEvent.click(within(row).getByRole('button', { name: 'Confirm all occurrences' }));
    expect(handlers.onConfirmCluster).toHaveBeenCalledWith([occurrences[0], occurrences[1], occurrences[2]]);
    expect(handlers.onScrollTo).not.toHaveBeenCalled();

    fireEvent.click(row);
    fireEvent.click(screen.getAllByText('Anna')[1]);
    expect(handlers.onScrollTo).toHaveBeenCalledWith(occurrences[2]);
  });

  it('says what each of its counts counts: entities in the header, occurrences by status in a group', () => {
    renderPanel([
      detection({ id: 'm1', text: 'Anna', start: 0, end: 4, cluster_id: 'K', status: 'confirmed' }),
      detection({ id: 'm2', text: 'Anna', start: 10, end: 14, cluster_id: 'K' }),
      detection({ id: 'm3', text: 'Bonn', start: 20, end: 24, pii_type: 'LOCATION', status: 'rejected' }),
      detection({ id: 'm4', text: 'Berta', start: 30, end: 35 }),
    ]);
    expect(screen.getByText('3 items visible').getAttribute('title')).toBe(
      'Each entity counts once, however often it occurs: 4 occurrences in these groups.',
    );
    const person = screen.getByRole('button', { name: /^Person/ });
    expect(within(person).getByTitle('Occurrences in this group: 1 confirmed, 2 to review. Rejected ones are not counted.')).toBeTruthy();
  });

  it.each(['Enter', ' '])('selects a row with the key %j, but not when the key is pressed on its actions', (key) => {
    const single = detection({ id: 's', text: 'Bonn', start: 0, end: 4 });
    const handlers = renderPanel([single]);
    const row = screen.getByText('Bonn').closest('[role="button"]') as HTMLElement;
    fireEvent.keyDown(within(row).getByRole('button', { name: 'Reject' }), { key });
    expect(handlers.onScrollTo).not.toHaveBeenCalled();
    fireEvent.keyDown(row, { key });
    expect(handlers.onScrollTo).toHaveBeenCalledWith(single);
  });

  it('shows a cluster with one member in the group as a plain row', () => {
    renderPanel([detection({ id: 'x', text: 'Bonn', start: 0, end: 4, cluster_id: 'K' })]);
    expect(screen.queryByTitle(/Appears/)).toBeNull();
    expect(screen.getByRole('button', { name: 'Confirm' })).toBeTruthy();
  });

  it('keeps a rejected detection in its group with a Restore button that confirms it', () => {
    const rejected = detection({ id: 'r', text: 'Köln', start: 0, end: 4, status: 'rejected' });
    const handlers = renderPanel([rejected]);
    expect(screen.getByText('Köln').className).toContain('line-through');
    fireEvent.click(screen.getByRole('button', { name: 'Restore' }));
    expect(handlers.onConfirm).toHaveBeenCalledWith(rejected);
    expect(screen.queryByRole('button', { name: 'Reject' })).toBeNull();
  });

  it('lists pending detections below the threshold as possible PII with a promote button', () => {
    const low = detection({ id: 'low', text: 'Mai', start: 0, end: 3, confidence: 0.2 });
    const handlers = renderPanel([low]);
    expect(screen.getByText('Possible PII')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Promote to detection' }));
    expect(handlers.onPromote).toHaveBeenCalledWith(low);
  });

  it.each([
    { name: 'a run that found nothing', detections: [], enabled: [...ALL_PII_TYPES], text: /No personal data found/ },
    {
      name: 'filters that hide everything',
      detections: [detection({ start: 0, end: 3 })],
      enabled: [],
      text: 'No detections match the current filters.',
    },
  ])('tells why the list is empty: $name', ({ detections, enabled, text }) => {
    renderPanel(detections, { enabledTypes: enabled });
    expect(screen.getByText(text)).toBeTruthy();
  });
});
