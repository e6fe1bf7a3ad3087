import { render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useDetectionStore } from '../stores/detectionStore';
import { useDocumentStore } from '../stores/documentStore';
import { JourneyBar } from './JourneyBar';

const shownStates = () => screen.getAllByRole('listitem').filter((item) => item.dataset.state).map((item) => `${item.textContent}:${item.dataset.state}`);

beforeEach(() => {
  useDocumentStore.setState({ status: 'empty' });
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.getState().clearAnonymization();
});

describe('JourneyBar', () => {
  it('with a loaded document and nothing else: step 1 done, step 2 current with its number', () => {
    useDocumentStore.setState({ status: 'loaded' });
    render(<JourneyBar hasCopied={false} />);
    expect(shownStates()).toEqual(['Add:done', '2Detected:current', '3Reviewed:upcoming', '4Anonymized:upcoming', '5Copied:upcoming']);
  });

  it('with only the round-trip flag: every step done', () => {
    render(<JourneyBar hasCopied />);
    expect(shownStates()).toEqual(['Add:done', 'Detected:done', 'Reviewed:done', 'Anonymized:done', 'Copied:done']);
  });

  it('a rejected finding counts as reviewed, a result as anonymized', () => {
    useDocumentStore.setState({ status: 'loaded' });
    useDetectionStore.getState()._replaceDetections([
      { id: 'a', start: 0, end: 1, text: 'a', pii_type: 'PERSON', confidence: 1, source: 'patterns', status: 'rejected' },
    ]);
    useAnonymizationStore.setState({ anonymizedText: '' });
    render(<JourneyBar hasCopied={false} />);
    expect(shownStates()).toEqual(['Add:done', 'Detected:done', 'Reviewed:done', 'Anonymized:done', '5Copied:current']);
  });
});
