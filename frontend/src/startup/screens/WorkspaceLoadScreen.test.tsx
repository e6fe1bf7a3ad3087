import { act, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it, vi } from 'vitest';
import { createI18n, LANGUAGE_STORAGE_KEY, translationResources } from '../../i18n/createI18n';
import { LOADING_TEXT_DELAY_MS, WorkspaceLoadScreen } from './WorkspaceLoadScreen';

function renderScreen(variant: 'loading' | 'failed', onRetry = () => undefined) {
  window.localStorage.setItem(LANGUAGE_STORAGE_KEY, 'de');
  return render(
    <I18nextProvider i18n={createI18n()}>
      <WorkspaceLoadScreen variant={variant} onRetry={onRetry} />
    </I18nextProvider>,
  );
}

const texts = translationResources.de.translation.startup;

describe('WorkspaceLoadScreen', () => {
  it('loading: shows its line only after five seconds', () => {
    vi.useFakeTimers();
    try {
      renderScreen('loading');
      act(() => vi.advanceTimersByTime(LOADING_TEXT_DELAY_MS - 1));
      expect(screen.queryByText(texts.loadingWorkspace)).toBeNull();
      act(() => vi.advanceTimersByTime(1));
      expect(screen.getByText(texts.loadingWorkspace)).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });

  it('failed: explains and retries', () => {
    const onRetry = vi.fn();
    renderScreen('failed', onRetry);
    expect(screen.getByText(texts.stateLoadFailedTitle)).toBeTruthy();
    expect(screen.getByText(texts.stateLoadFailedHint)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: texts.retry }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });
});
