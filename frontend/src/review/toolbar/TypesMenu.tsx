import { Layers } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../components/ui/button';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../../components/ui/dropdown-menu';
import { COMPACT_BUTTON, MEDIUM_UP } from './toolbarWidth';
import { ALL_PII_TYPES, piiColorClasses } from '../../detection/piiTypes';
import { cn } from '../../lib/cn';
import { MenuCheckboxItem, MenuLabel, MenuSeparator } from './menuParts';
import { Tooltip } from '../../components/ui/tooltip';

export interface TypesMenuProps {
  enabledTypes: readonly string[];
  onToggle: (type: string) => void;
  onToggleAll: (enabled: boolean) => void;
  customLabels: readonly string[];
  disabledLabels: readonly string[];
  onToggleLabel: (label: string) => void;
}

/** The filter of personal-data types and custom labels shown in the review. */
export function TypesMenu({ enabledTypes, onToggle, onToggleAll, customLabels, disabledLabels, onToggleLabel }: TypesMenuProps) {
  const { t } = useTranslation();
  const enabledCount = ALL_PII_TYPES.filter((type) => enabledTypes.includes(type)).length;
  const allEnabled = enabledCount === ALL_PII_TYPES.length;
  return (
    <DropdownMenu>
      <Tooltip content={t('review.types')}>
        <DropdownMenuTrigger asChild>
          <Button variant="outline" size="sm" className={COMPACT_BUTTON} data-tour="toolbar-types">
            <Layers aria-hidden="true" className="size-4" />
            <span className={MEDIUM_UP}>{t('review.types')}</span>
            {!allEnabled && (
              <span
                data-testid="types-badge"
                className={cn(
                  'inline-flex min-w-5 items-center justify-center rounded-full px-1.5 text-[10px] leading-4 font-semibold',
                  enabledCount === 0 ? 'bg-destructive text-destructive-foreground' : 'bg-primary text-primary-foreground',
                )}
              >
                {enabledCount}
              </span>
            )}
          </Button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent align="start" className="min-w-48">
        <div className="flex items-center justify-between px-2 py-1.5">
          <span className="text-xs font-semibold text-muted-foreground">{t('review.piiTypes')}</span>
          <button type="button" className="text-xs text-primary hover:underline" onClick={() => onToggleAll(!allEnabled)}>
            {allEnabled ? t('review.deselectAll') : t('review.selectAll')}
          </button>
        </div>
        <MenuSeparator />
        {ALL_PII_TYPES.map((type) => {
          const colors = piiColorClasses(type);
          return (
            <MenuCheckboxItem
              key={type}
              checked={enabledTypes.includes(type)}
              onCheckedChange={() => onToggle(type)}
              onSelect={(event) => event.preventDefault()}
            >
              <span aria-hidden="true" className={cn('size-2.5 shrink-0 rounded-full border', colors.bg, colors.border)} />
              {t(`piiTypes.${type}`)}
            </MenuCheckboxItem>
          );
        })}
        {customLabels.length > 0 && (
          <>
            <MenuSeparator />
            <MenuLabel>{t('review.customTypes')}</MenuLabel>
            {customLabels.map((label) => (
              <MenuCheckboxItem
                key={label}
                checked={!disabledLabels.includes(label)}
                onCheckedChange={() => onToggleLabel(label)}
                onSelect={(event) => event.preventDefault()}
              >
                <span aria-hidden="true" className="size-2.5 shrink-0 rounded-full border border-gray-400 bg-gray-200" />
                <span className="font-mono">{label}</span>
              </MenuCheckboxItem>
            ))}
          </>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
