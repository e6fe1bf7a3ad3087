import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ALL_PII_TYPES } from '../../detection/piiTypes';
import '../../i18n/i18n';
import { i18n } from '../../i18n/i18n';
import { TypesMenu } from './TypesMenu';
import { installMenuEnvironment, menuEntries, openMenu, renderWithTooltips } from '../../test-support/menuTestKit';

beforeEach(async () => {
  await i18n.changeLanguage('en');
  installMenuEnvironment();
});

function renderMenu(fields: { enabledTypes: string[]; customLabels?: string[]; disabledLabels?: string[] }) {
  const calls = { onToggle: vi.fn(), onToggleAll: vi.fn(), onToggleLabel: vi.fn() };
  renderWithTooltips(
    <TypesMenu
      enabledTypes={fields.enabledTypes}
      customLabels={fields.customLabels ?? []}
      disabledLabels={fields.disabledLabels ?? []}
      {...calls}
    />,
  );
  return calls;
}

const trigger = () => screen.getByRole('button', { name: /Types/ });

describe('TypesMenu', () => {
  it.each([
    { name: 'all 22 types', enabledTypes: [...ALL_PII_TYPES], badge: null, badgeClass: null, link: 'Deselect all', toggleAll: false },
    { name: 'no type', enabledTypes: [], badge: '0', badgeClass: 'bg-destructive', link: 'Select all', toggleAll: true },
    { name: 'three types', enabledTypes: ['PERSON', 'EMAIL', 'IBAN'], badge: '3', badgeClass: 'bg-primary', link: 'Select all', toggleAll: true },
  ])('with $name enabled', ({ enabledTypes, badge, badgeClass, link, toggleAll }) => {
    const calls = renderMenu({ enabledTypes });
    const shownBadge = screen.queryByTestId('types-badge');
    expect(shownBadge?.textContent ?? null).toBe(badge);
    if (badgeClass) expect(shownBadge?.className).toContain(badgeClass);
    openMenu(trigger());
    fireEvent.click(screen.getByRole('button', { name: link }));
    expect(calls.onToggleAll).toHaveBeenCalledWith(toggleAll);
  });

  it('lists every type in the shared order, checked when enabled, and toggles the one changed', () => {
    const calls = renderMenu({ enabledTypes: ['EMAIL'] });
    openMenu(trigger());
    const items = screen.getAllByRole('menuitemcheckbox');
    expect(items).toHaveLength(ALL_PII_TYPES.length);
    expect(items.slice(0, 3).map((item) => item.textContent)).toEqual(['Person', 'Email', 'Phone']);
    expect(items.filter((item) => item.getAttribute('aria-checked') === 'true').map((item) => item.textContent)).toEqual(['Email']);
    fireEvent.click(items[0]);
    expect(calls.onToggle).toHaveBeenCalledWith('PERSON');
  });

  it('adds the custom labels found, checked unless switched off', () => {
    const calls = renderMenu({ enabledTypes: [...ALL_PII_TYPES], customLabels: ['PROJECT', 'CLIENT'], disabledLabels: ['CLIENT'] });
    openMenu(trigger());
    expect(menuEntries().slice(-3)).toEqual(['---', 'PROJECT', 'CLIENT']);
    expect(screen.getByText('Custom types')).toBeTruthy();
    const client = screen.getByRole('menuitemcheckbox', { name: 'CLIENT' });
    expect(client.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(client);
    expect(calls.onToggleLabel).toHaveBeenCalledWith('CLIENT');
  });

  it('shows no custom section without custom labels', () => {
    renderMenu({ enabledTypes: [...ALL_PII_TYPES] });
    openMenu(trigger());
    expect(screen.queryByText('Custom types')).toBeNull();
  });
});
