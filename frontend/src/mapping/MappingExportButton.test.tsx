import { screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { i18n } from '../i18n/i18n';
import { installMenuEnvironment, openMenu, renderWithTooltips } from '../test-support/menuTestKit';
import { MappingExportButton } from './MappingExportButton';

beforeEach(() => installMenuEnvironment());

describe('the mapping export menu', () => {
  it.each([
    { language: 'en', trigger: 'Export', note: 'The file holds the original values in clear text.' },
    { language: 'de', trigger: 'Exportieren', note: 'Die Datei enthält die Originalwerte im Klartext.' },
  ])('says that the file holds the original values ($language)', async ({ language, trigger, note }) => {
    await i18n.changeLanguage(language);
    renderWithTooltips(<MappingExportButton projectId="p1" projectName="Akte" />);
    openMenu(screen.getByRole('button', { name: trigger }));
    expect((await screen.findByRole('menu')).textContent).toContain(note);
    await i18n.changeLanguage('en');
  });
});
