import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import '../../i18n/i18n';
import { ScopeNote } from './ScopeNote';

describe('ScopeNote', () => {
  it.each([
    ['a short window', true, false],
    ['a tall window', false, true],
  ])('in %s (short: %s) starts open: %s, keeps its whole text for screen readers, and folds on a click', (_name, short, openAtFirst) => {
    vi.stubGlobal('matchMedia', (media: string) => ({ media, matches: short && media === '(max-height: 760px)' }));
    render(<ScopeNote />);
    const note = screen.getByRole('button', { name: /Veskor detects and replaces direct identifiers/ });
    const clamped = () => note.querySelector('.line-clamp-1') !== null;
    expect(note.getAttribute('aria-expanded')).toBe(String(openAtFirst));
    expect(clamped()).toBe(!openAtFirst);
    expect(note.textContent).toMatch(/Context that describes a person indirectly stays in your hands\.$/);
    fireEvent.click(note);
    expect(note.getAttribute('aria-expanded')).toBe(String(!openAtFirst));
    expect(clamped()).toBe(openAtFirst);
  });
});
