import { act, render, screen, within } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it, vi } from 'vitest';
import { createI18n, LANGUAGE_STORAGE_KEY, translationResources } from '../../i18n/createI18n';
import { PRODUCT_NAME } from '../../product';
import { BackendStartupScreen, STILL_STARTING_DELAY_MS } from './BackendStartupScreen';

function renderStarting(language: 'en' | 'de') {
  window.localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
  const i18n = createI18n();
  return render(
    <I18nextProvider i18n={i18n}>
      <BackendStartupScreen state="starting" />
    </I18nextProvider>,
  );
}

describe.each(['en', 'de'] as const)('BackendStartupScreen starting, in %s', (language) => {
  const texts = translationResources[language].translation.startup;

  it('shows the product name, a busy indicator and the starting text', () => {
    renderStarting(language);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(PRODUCT_NAME);
    const status = screen.getByRole('status');
    expect(within(status).getByText(texts.starting)).toBeTruthy();
    expect(status.querySelector('svg.animate-spin')).not.toBeNull();
  });

  it('adds the still-starting line only once the delay has passed', () => {
    vi.useFakeTimers();
    try {
      renderStarting(language);
      act(() => vi.advanceTimersByTime(STILL_STARTING_DELAY_MS - 1));
      expect(screen.queryByText(texts.stillStarting)).toBeNull();
      act(() => vi.advanceTimersByTime(1));
      expect(screen.getByText(texts.stillStarting)).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });
});
