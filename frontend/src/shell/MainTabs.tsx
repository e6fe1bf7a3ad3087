import { Suspense, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Spinner } from '../components/ui/spinner';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../components/ui/tabs';
import { useUIStore, type MainTab } from '../stores/uiStore';
import { DeAnonymizeTab, SettingsTab } from './lazyViews';

function TabLoading() {
  return (
    <div className="p-6">
      <Spinner className="size-5" />
    </div>
  );
}

function LazyPanel({ children }: { children: ReactNode }) {
  return <Suspense fallback={<TabLoading />}>{children}</Suspense>;
}

const PANEL = 'min-h-0 flex-1 overflow-hidden data-[state=inactive]:hidden';

/** The three main tabs. The workspace of the Anonymize tab fills its panel. */
export function MainTabs({ anonymizePanel }: { anonymizePanel?: ReactNode }) {
  const { t } = useTranslation();
  const activeTab = useUIStore((state) => state.activeTab);
  const setActiveTab = useUIStore((state) => state.setActiveTab);
  return (
    <Tabs value={activeTab} onValueChange={(tab) => setActiveTab(tab as MainTab)} className="flex min-h-0 flex-1 flex-col">
      <div className="border-b px-6 py-1">
        <TabsList>
          <TabsTrigger value="anonymize">{t('tabs.anonymize')}</TabsTrigger>
          <TabsTrigger value="deanonymize" data-tour="tab-deanonymize">
            {t('tabs.deanonymize')}
          </TabsTrigger>
          <TabsTrigger value="settings">{t('tabs.settings')}</TabsTrigger>
        </TabsList>
      </div>
      <TabsContent value="anonymize" className={PANEL}>
        {anonymizePanel}
      </TabsContent>
      <TabsContent value="deanonymize" className={PANEL}>
        <LazyPanel>
          <DeAnonymizeTab />
        </LazyPanel>
      </TabsContent>
      <TabsContent value="settings" className={PANEL}>
        <LazyPanel>
          <SettingsTab />
        </LazyPanel>
      </TabsContent>
    </Tabs>
  );
}
