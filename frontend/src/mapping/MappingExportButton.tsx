import * as Menu from '@radix-ui/react-dropdown-menu';
import { Download, Loader2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { exportMapping, type MappingFormat } from './exportMapping';

export interface MappingExportButtonProps {
  projectId: string;
  projectName: string;
  disabled?: boolean;
}

const FORMATS: readonly { format: MappingFormat; key: string }[] = [
  { format: 'json', key: 'exportMapping.json' },
  { format: 'csv', key: 'exportMapping.csv' },
];

/** The menu that saves the project's mapping as JSON or CSV. */
export function MappingExportButton({ projectId, projectName, disabled = false }: MappingExportButtonProps) {
  const { t, i18n } = useTranslation();
  const [running, setRunning] = useState(false);

  return (
    <Menu.Root>
      <Menu.Trigger asChild>
        <Button variant="outline" size="sm" className="h-7 px-2" disabled={disabled || running}>
          {running ? (
            <Loader2 aria-hidden="true" className="size-3.5 animate-spin" />
          ) : (
            <Download aria-hidden="true" className="size-3.5" />
          )}
          {t('exportMapping.export')}
        </Button>
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          align="end"
          sideOffset={4}
          className="z-50 min-w-32 rounded-md border bg-popover p-1 text-popover-foreground shadow-md"
        >
          <Menu.Label className="max-w-56 px-2 py-1.5 text-xs text-amber-700 dark:text-amber-400">
            {t('exportMapping.holdsOriginals')}
          </Menu.Label>
          {FORMATS.map(({ format, key }) => (
            <Menu.Item
              key={format}
              className="cursor-default rounded-sm px-2 py-1.5 text-sm select-none focus:bg-accent focus:text-accent-foreground"
              onSelect={() =>
                void exportMapping({ projectId, projectName, format, language: i18n.language, setRunning, t })
              }
            >
              {t(key)}
            </Menu.Item>
          ))}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
