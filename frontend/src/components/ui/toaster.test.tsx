import { act, render, screen } from '@testing-library/react';
import { toast } from 'sonner';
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

  it('shows a description of several lines line by line', async () => {
    render(<Toaster />);
    act(() => void toast.warning('3 imported, 0 skipped, 2 rows with problems.', { description: 'Row 2: empty term\nRow 5: Invalid pattern' }));
    const description = await screen.findByText(/Row 2: empty term/);
    expect(description.textContent).toBe('Row 2: empty term\nRow 5: Invalid pattern');
    expect(description.className).toContain('whitespace-pre-line');
  });
});

describe('several toasts at once', () => {
  it('stand one above the other, each shown in full rather than stacked under the newest', async () => {
    render(<Toaster />);
    act(() => {
      toast.success('Saved as PDF');
      toast.info('The layout was kept');
      toast.info('Links removed');
    });
    await screen.findByText('Links removed');
    const toasts = [...document.querySelectorAll('[data-sonner-toast]')];
    expect(toasts).toHaveLength(3);
    for (const item of toasts) {
      expect(item.getAttribute('data-expanded')).toBe('true');
      expect(item.getAttribute('data-visible')).toBe('true');
    }
  });
});
