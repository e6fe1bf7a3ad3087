import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../api/apiError';
import { api } from '../../api/backendApi';
import { i18n } from '../../i18n/i18n';
import { AddRuleDialog } from './AddRuleDialog';
import { chooseOption, installMenuEnvironment } from '../../test-support/menuTestKit';

beforeEach(async () => {
  await i18n.changeLanguage('en');
  vi.restoreAllMocks();
  installMenuEnvironment();
});

const selectOf = (text: RegExp) => screen.getAllByRole('combobox').find((el) => text.test(el.textContent ?? '')) as HTMLElement;

function fillCustomRule() {
  fireEvent.change(screen.getByLabelText('Term'), { target: { value: ' Akte Süd ' } });
  chooseOption(selectOf(/^Never flag$/), 'always_flag');
  // An always-flag rule starts at Other.
  chooseOption(selectOf(/^Other$/), '__custom__');
  fireEvent.change(screen.getByLabelText('Type name'), { target: { value: 'mandant' } });
}

describe('the add-rule dialog', () => {
  it('sends a custom type in upper case and hands the rule over', async () => {
    const create = vi.spyOn(api.rules, 'create').mockResolvedValue({ id: 'r9', term: 'Akte Süd', kind: 'always_flag', label: 'MANDANT', enabled: true });
    const onCreated = vi.fn();
    render(<AddRuleDialog open onOpenChange={vi.fn()} onCreated={onCreated} />);
    fillCustomRule();
    expect((screen.getByLabelText('Type name') as HTMLInputElement).value).toBe('MANDANT');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(expect.objectContaining({ id: 'r9', label: 'MANDANT' })));
    expect(create).toHaveBeenCalledWith(expect.objectContaining({ term: 'Akte Süd', pii_type: null, label: 'MANDANT', kind: 'always_flag' }));
  });

  it.each([
    ['a conflict', new ApiError(409, 'x', 'RULE_CONFLICT'), 'This rule already exists, or the term is on the opposite list.'],
    ['a full list', new ApiError(409, 'x', 'RULE_LIMIT_EXCEEDED'), 'The rule list is limited to 500 rules.'],
    ['an invalid rule', new ApiError(422, 'x', 'INVALID_RULE'), 'The rule is invalid. Check the term (2–200 characters) and the type.'],
    ['anything else', new Error('down'), 'Error'],
  ])('keeps the dialog open with the reason of %s', async (_name, error, text) => {
    vi.spyOn(api.rules, 'create').mockRejectedValue(error);
    render(<AddRuleDialog open onOpenChange={vi.fn()} onCreated={vi.fn()} />);
    fillCustomRule();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe(text);
    expect((screen.getByLabelText('Type name') as HTMLInputElement).value).toBe('MANDANT');
  });
});
