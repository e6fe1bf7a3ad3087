// The list of types and custom labels a detection can be moved to.
import * as MenuPrimitive from '@radix-ui/react-dropdown-menu';
import { Check } from 'lucide-react';
import { Fragment, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../components/ui/dropdown-menu';
import { piiColorClasses } from '../detection/piiTypes';
import { cn } from '../lib/cn';

export const RECLASSIFY_GROUPS: readonly { labelKey: string; types: readonly string[] }[] = [
  { labelKey: 'review.personContact', types: ['PERSON', 'EMAIL', 'PHONE', 'ADDRESS'] },
  {
    labelKey: 'review.identityFinance',
    types: ['IBAN', 'BANK_ACCOUNT', 'CREDIT_CARD', 'MONETARY_VALUE', 'TAX_ID', 'VAT_ID', 'SSN', 'ID_CARD', 'LICENSE_PLATE', 'VIN'],
  },
  {
    labelKey: 'review.entityContext',
    types: ['ORGANIZATION', 'COMPANY_REG', 'LOCATION', 'DATE', 'IP_ADDRESS', 'URL', 'CASE_NUMBER', 'OTHER'],
  },
];

export interface ReclassifyMenuProps {
  currentType: string;
  currentLabel: string | null;
  customLabels: readonly string[];
  onSelect: (type: string) => void;
  onSelectLabel: (label: string) => void;
  trigger: ReactNode;
}

const itemClass =
  'relative flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 text-sm select-none focus:bg-accent focus:text-accent-foreground';
const groupLabelClass = 'px-2 py-1 text-xs font-semibold text-muted-foreground';

export function ColorDot({ type, className }: { type: string; className?: string }) {
  const colors = piiColorClasses(type);
  return <span aria-hidden="true" className={cn('inline-block size-2.5 shrink-0 rounded-full border', colors.bg, colors.border, className)} />;
}

export function ReclassifyMenu({ currentType, currentLabel, customLabels, onSelect, onSelectLabel, trigger }: ReclassifyMenuProps) {
  const { t } = useTranslation();
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>{trigger}</DropdownMenuTrigger>
      <DropdownMenuContent align="start" className="max-h-[min(24rem,var(--radix-dropdown-menu-content-available-height))] min-w-52">
        {RECLASSIFY_GROUPS.map((group, index) => (
          <Fragment key={group.labelKey}>
            {index > 0 && <MenuPrimitive.Separator className="-mx-1 my-1 h-px bg-border" />}
            <MenuPrimitive.Label className={groupLabelClass}>{t(group.labelKey)}</MenuPrimitive.Label>
            {group.types.map((type) => (
              <MenuPrimitive.Item key={type} className={itemClass} onSelect={() => onSelect(type)}>
                <ColorDot type={type} />
                <span className="flex-1">{t(`piiTypes.${type}`)}</span>
                {type === currentType && <Check aria-label="✓" className="size-3.5" />}
              </MenuPrimitive.Item>
            ))}
          </Fragment>
        ))}
        {customLabels.length > 0 && (
          <>
            <MenuPrimitive.Separator className="-mx-1 my-1 h-px bg-border" />
            <MenuPrimitive.Label className={groupLabelClass}>{t('review.customTypes')}</MenuPrimitive.Label>
            {customLabels.map((label) => (
              <MenuPrimitive.Item key={`label:${label}`} className={itemClass} onSelect={() => onSelectLabel(label)}>
                <span aria-hidden="true" className="inline-block size-2.5 shrink-0 rounded-full border border-gray-400 bg-gray-200" />
                <span className="flex-1 font-mono text-xs">{label}</span>
                {currentType === 'OTHER' && currentLabel === label && <Check aria-label="✓" className="size-3.5" />}
              </MenuPrimitive.Item>
            ))}
          </>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
