import { describe, expect, it } from 'vitest';
import { placeholderPieces } from './placeholderPieces';

const marked = (text: string) => placeholderPieces(text).filter((piece) => piece.placeholder).map((piece) => piece.text);

describe('placeholder marking', () => {
  it.each([
    ['[PERSON_1]', ['[PERSON_1]']],
    ['[A_12]', ['[A_12]']],
    ['[KUNDE_A_3]', ['[KUNDE_A_3]']],
    ['[person_1]', []],
    ['[PERSON_]', []],
    ['[_1]', []],
    ['[1_PERSON]', []],
    ['[PERSON_1', []],
  ])('%s marks %j', (text, expected) => {
    expect(marked(text)).toEqual(expected);
  });

  it('keeps the text around and between placeholders as plain pieces', () => {
    expect(placeholderPieces('Dear [PERSON_1],[EMAIL_2] x')).toEqual([
      { text: 'Dear ', placeholder: false },
      { text: '[PERSON_1]', placeholder: true },
      { text: ',', placeholder: false },
      { text: '[EMAIL_2]', placeholder: true },
      { text: ' x', placeholder: false },
    ]);
  });
});
