import { render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { i18n } from '../../i18n/i18n';
import { Toaster } from './toaster';

afterEach(async () => {
  await i18n.changeLanguage('en');
});

describe('the toast area', () => {
  it.each([
    { language: 'en', name: /^Notifications\b/ },
    { language: 'de', name: /^Benachrichtigungen\b/ },
  ])('is named in the app language ($language)', async ({ language, name }) => {
    await i18n.changeLanguage(language);
    const { container } = render(<Toaster />);
    expect(container.querySelector('section')?.getAttribute('aria-label')).toMatch(name);
  });
});
