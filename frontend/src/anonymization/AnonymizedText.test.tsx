import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { AnonymizedText } from './AnonymizedText';

describe('AnonymizedText', () => {
  it('shows the whole result unchanged under its test id, with only the placeholders marked', () => {
    const text = 'Sehr geehrte [PERSON_1],\n\n  bitte an [EMAIL_2] antworten.\n[person_3] bleibt.';
    render(<AnonymizedText text={text} />);
    const shown = screen.getByTestId('anonymized-text');
    expect(shown.textContent).toBe(text);
    expect([...shown.querySelectorAll('mark')].map((mark) => mark.textContent)).toEqual(['[PERSON_1]', '[EMAIL_2]']);
  });
});
