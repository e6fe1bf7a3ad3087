import { EyeOff, ScanText } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../components/ui/button';
import { Tooltip } from '../../components/ui/tooltip';
import type { ViewMode } from '../../stores/detectionStore';
import { COMPACT_BUTTON, MEDIUM_UP } from './toolbarWidth';

export interface PreviewToggleProps {
  viewMode: ViewMode;
  onToggle: () => void;
}

/** Switches between the original text and the placeholder preview. */
export function PreviewToggle({ viewMode, onToggle }: PreviewToggleProps) {
  const { t } = useTranslation();
  const anonymized = viewMode === 'anonymized';
  return (
    <Tooltip content={anonymized ? t('review.switchOriginal') : t('review.previewAnonymized')}>
      <Button variant={anonymized ? 'default' : 'outline'} size="sm" className={COMPACT_BUTTON} onClick={onToggle} aria-pressed={anonymized}>
        {anonymized ? <EyeOff aria-hidden="true" className="size-4" /> : <ScanText aria-hidden="true" className="size-4" />}
        <span className={MEDIUM_UP}>{anonymized ? t('review.viewAnonymized') : t('review.viewOriginal')}</span>
      </Button>
    </Tooltip>
  );
}
