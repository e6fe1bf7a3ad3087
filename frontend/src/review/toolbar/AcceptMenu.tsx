import { CheckCheck, ChevronDown, RotateCcw } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../components/ui/button';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../../components/ui/dropdown-menu';
import { COMPACT_BUTTON, MEDIUM_UP, ROOMY_BLOCK } from './toolbarWidth';
import { MenuItem, MenuSeparator } from './menuParts';
import { Tooltip } from '../../components/ui/tooltip';

export interface AcceptMenuProps {
  onConfirmAll: () => void;
  onConfirmHighConfidence: () => void;
  onConfirmAboveThreshold: () => void;
  currentThreshold: number;
  onResetAll: () => void;
  pendingCount: number;
  totalCount: number;
  disabled: boolean;
}

/** The bulk review actions: accept pending detections, or put decided ones back to pending. */
export function AcceptMenu(props: AcceptMenuProps) {
  const { t } = useTranslation();
  const pending = props.pendingCount;
  const decided = props.totalCount - pending;
  return (
    <DropdownMenu>
      <Tooltip content={t('review.accept')}>
        <DropdownMenuTrigger asChild disabled={props.disabled || props.totalCount === 0}>
          <Button variant="outline" size="sm" className={COMPACT_BUTTON} data-tour="toolbar-accept">
            <CheckCheck aria-hidden="true" className="size-4" />
            <span className={MEDIUM_UP}>{t('review.accept')}</span>
            <ChevronDown aria-hidden="true" className={`size-3.5 opacity-60 ${ROOMY_BLOCK}`} />
          </Button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent align="start">
        {pending > 0 && (
          <>
            <MenuItem onSelect={props.onConfirmAll}>{t('review.acceptAll', { count: pending })}</MenuItem>
            <MenuItem onSelect={props.onConfirmHighConfidence}>{t('review.acceptHighConfidence')}</MenuItem>
            <MenuItem onSelect={props.onConfirmAboveThreshold}>
              {t('review.acceptAboveThreshold', { pct: Math.round(props.currentThreshold * 100) })}
            </MenuItem>
          </>
        )}
        {pending > 0 && decided > 0 && <MenuSeparator />}
        {decided > 0 && (
          <MenuItem onSelect={props.onResetAll}>
            <RotateCcw aria-hidden="true" className="size-4" />
            {t('review.resetToPending')}
          </MenuItem>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
