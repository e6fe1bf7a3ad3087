import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useDocumentStore } from '../stores/documentStore';
import { PasteInput } from './PasteInput';

const WARNING = 'Large text (100K+ characters). Processing may take longer.';
const { pasteText } = vi.hoisted(() => ({ pasteText: vi.fn(async () => undefined) }));
vi.mock('../stores/documentSession', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../stores/documentSession')>()),
  pasteText,
}));

beforeEach(() => {
  pasteText.mockClear();
  useDocumentStore.setState({ status: 'empty' });
});

const box = () => screen.getByPlaceholderText('Paste or type text here...');
const loadButton = () => screen.getByRole('button', { name: 'Load Text' });

describe('PasteInput', () => {
  it('sends the trimmed text and counts the untrimmed one', () => {
    render(<PasteInput />);
    fireEvent.change(box(), { target: { value: '\n\n  Dear Ms Example,\n\n' } });
    expect(screen.getByText('22 characters')).toBeTruthy();
    fireEvent.click(loadButton());
    expect(pasteText).toHaveBeenCalledWith('Dear Ms Example,');
  });

  it.each([
    { name: 'nothing', value: '', disabled: true },
    { name: 'only white space', value: ' \n\t ', disabled: true },
    { name: 'one letter', value: 'x', disabled: false },
  ])('with $name, loading is disabled: $disabled', ({ value, disabled }) => {
    render(<PasteInput />);
    fireEvent.change(box(), { target: { value } });
    expect((loadButton() as HTMLButtonElement).disabled).toBe(disabled);
  });

  it.each([
    { length: 100_000, warned: false },
    { length: 100_001, warned: true },
  ])('$length characters: warning $warned', ({ length, warned }) => {
    render(<PasteInput />);
    fireEvent.change(box(), { target: { value: 'a'.repeat(length) } });
    expect(screen.queryByText(WARNING) !== null).toBe(warned);
  });

  it('is focused on mount and locked while the store loads', () => {
    useDocumentStore.setState({ status: 'loading' });
    render(<PasteInput />);
    fireEvent.change(box(), { target: { value: 'x' } });
    expect([(box() as HTMLTextAreaElement).disabled, (loadButton() as HTMLButtonElement).disabled]).toEqual([true, true]);
  });

  it('takes the focus when it appears', () => {
    render(<PasteInput />);
    expect(document.activeElement).toBe(box());
  });

  it('says one character in the singular', () => {
    render(<PasteInput />);
    fireEvent.change(box(), { target: { value: 'x' } });
    expect(screen.getByText('1 character')).toBeTruthy();
  });
});
