// Keyboard focus after a settings dialog: back on the control that opened it.
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../api/backendApi';
import { i18n } from '../i18n/i18n';
import { openFromOpener, OpenerPage, pressEscape, type DialogUnderTest } from '../test-support/openerPage';
import { ReleaseNotesDialog } from './ReleaseNotesDialog';
import { AddRuleDialog } from './rules/AddRuleDialog';

beforeEach(async () => {
  await i18n.changeLanguage('en');
  vi.restoreAllMocks();
});

const AddRule: DialogUnderTest = (props) => <AddRuleDialog {...props} onCreated={vi.fn()} />;

describe('focus after a settings dialog closes', () => {
  it.each<{ name: string; Dialog: DialogUnderTest; close: () => void }>([
    { name: 'Escape on "What\'s new"', Dialog: ReleaseNotesDialog, close: pressEscape },
    { name: 'the close control of "What\'s new"', Dialog: ReleaseNotesDialog, close: () => fireEvent.click(screen.getByRole('button', { name: 'Close' })) },
    { name: 'Cancel of the add-rule dialog', Dialog: AddRule, close: () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' })) },
    { name: 'Escape on the add-rule dialog', Dialog: AddRule, close: pressEscape },
  ])('$name gives it back to the opener', async ({ Dialog, close }) => {
    render(<OpenerPage Dialog={Dialog} />);
    const opener = await openFromOpener();
    expect(document.activeElement).not.toBe(opener);
    close();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(opener);
  });

  it('a saved rule gives it back to the control that opened the dialog', async () => {
    vi.spyOn(api.rules, 'create').mockResolvedValue({ id: 'r1', term: 'Nordwind', kind: 'never_flag', enabled: true });
    render(<OpenerPage Dialog={AddRule} />);
    const opener = await openFromOpener();
    // The term field takes the focus as the dialog opens.
    expect(document.activeElement).toBe(screen.getByLabelText('Term'));
    fireEvent.change(screen.getByLabelText('Term'), { target: { value: 'Nordwind' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(document.activeElement).toBe(opener);
  });
});
