import { describe, expect, it } from 'vitest';
import { fitRow } from './useToolbarFit';

/** A row of 600 px whose content needs the given width at each fit step. */
function row(widths: Record<string, number>): HTMLElement {
  const element = document.createElement('div');
  Object.defineProperty(element, 'clientWidth', { value: 600 });
  Object.defineProperty(element, 'scrollWidth', { get: () => widths[element.dataset.fit ?? ''] });
  return element;
}

describe('the review toolbar fits its row', () => {
  it.each([
    { name: 'every word fits', widths: { '': 580, compact: 500, 'compact icons': 400, 'compact icons tight': 350, 'compact icons tight wrap': 600 }, fit: '' },
    { name: 'English with a rejection count', widths: { '': 640, compact: 590, 'compact icons': 420, 'compact icons tight': 350, 'compact icons tight wrap': 600 }, fit: 'compact' },
    { name: 'German words', widths: { '': 820, compact: 700, 'compact icons': 560, 'compact icons tight': 480, 'compact icons tight wrap': 600 }, fit: 'compact icons' },
    { name: 'the list open and every count: the profile goes to its icon', widths: { '': 900, compact: 800, 'compact icons': 640, 'compact icons tight': 590, 'compact icons tight wrap': 600 }, fit: 'compact icons tight' },
    { name: 'not even the tight row fits: the row wraps', widths: { '': 900, compact: 800, 'compact icons': 640, 'compact icons tight': 610, 'compact icons tight wrap': 600 }, fit: 'compact icons tight wrap' },
  ])('$name: $fit', ({ widths, fit }) => {
    const element = row(widths);
    fitRow(element);
    expect(element.dataset.fit).toBe(fit);
  });

  it('goes back to the words when there is room again', () => {
    const widths = { '': 820, compact: 700, 'compact icons': 560, 'compact icons tight': 480, 'compact icons tight wrap': 600 };
    const element = row(widths);
    fitRow(element);
    widths[''] = 590;
    fitRow(element);
    expect(element.dataset.fit).toBe('');
  });
});
