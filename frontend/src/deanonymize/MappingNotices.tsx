// What the tab shows when no mapping can restore anything.
import { FileQuestion, ShieldCheck } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { useUIStore } from '../stores/uiStore';

export function NoMappingNotice() {
  const { t } = useTranslation();
  return (
    <div className="mx-auto flex max-w-xl flex-col items-center gap-3 p-12 text-center">
      <FileQuestion aria-hidden="true" className="size-12 text-muted-foreground" />
      <h2 className="text-xl font-semibold">{t('deanonymize.noMapping')}</h2>
      <p className="text-sm text-muted-foreground">{t('deanonymize.noMappingHint')}</p>
      <Button onClick={() => useUIStore.getState().setActiveTab('anonymize')}>{t('deanonymize.goToAnonymize')}</Button>
    </div>
  );
}

export function MappingDestroyedNotice({ destroyedAt }: { destroyedAt: string }) {
  const { t, i18n } = useTranslation();
  const date = new Date(destroyedAt).toLocaleDateString(i18n.resolvedLanguage);
  return (
    <div className="mx-auto flex max-w-xl flex-col items-center gap-3 p-12 text-center">
      <ShieldCheck aria-hidden="true" className="size-12 text-green-600" />
      <h2 className="text-xl font-semibold">{t('deanonymize.mappingDestroyed')}</h2>
      <p className="text-sm text-muted-foreground">{t('deanonymize.mappingDestroyedHint', { date })}</p>
    </div>
  );
}
