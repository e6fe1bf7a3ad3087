import { CircleHelp } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Tooltip } from '../components/ui/tooltip';
import { PRODUCT_NAME } from '../product';
import { useTourStore } from '../stores/tourStore';
import { ProjectSwitcher } from '../projects/ProjectSwitcher';
import { Logo } from './Logo';
import { ThemeToggle } from './ThemeToggle';
import { useAppVersion } from '../hooks/useAppVersion';

/** The top bar: logo, product name, version, the guided tour's button, the appearance menu and the project control. */
export function Header() {
  const { t } = useTranslation();
  const version = useAppVersion();
  const startTour = useTourStore((state) => state.start);
  const tourLabel = t('tour.ui.helpButton');
  return (
    <header className="flex items-center gap-3 border-b px-6 py-3">
      <Logo className="size-6" />
      <h1 className="text-lg font-semibold tracking-tight">{PRODUCT_NAME}</h1>
      {version && (
        <span className="rounded-full bg-muted px-2 py-0.5 text-xs text-muted-foreground">v{version}</span>
      )}
      <div className="flex-1" />
      <Tooltip content={tourLabel}>
        <Button variant="ghost" size="icon" aria-label={tourLabel} onClick={startTour}>
          <CircleHelp aria-hidden="true" className="size-4" />
        </Button>
      </Tooltip>
      <ThemeToggle />
      <div data-tour="project-switcher">
        <ProjectSwitcher />
      </div>
    </header>
  );
}
