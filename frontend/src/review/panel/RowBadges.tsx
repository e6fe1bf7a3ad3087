import { useTranslation } from 'react-i18next';

export function ConfirmedBadge() {
  return (
    <span className="rounded bg-green-100 px-1 text-[10px] font-semibold text-green-800 dark:bg-green-900/40 dark:text-green-300">
      ✓
    </span>
  );
}

export function RuleBadge() {
  const { t } = useTranslation();
  return (
    <span
      title={t('review.ruleBadgeHint')}
      className="rounded bg-blue-100 px-1 text-[10px] font-medium text-blue-800 dark:bg-blue-900/40 dark:text-blue-300"
    >
      {t('review.sourceRule')}
    </span>
  );
}

export function CustomLabelBadge({ label }: { label: string }) {
  const { t } = useTranslation();
  return (
    <span title={t('review.customTypeBadgeHint')} className="rounded bg-muted px-1 font-mono text-[10px]">
      [{label}]
    </span>
  );
}
