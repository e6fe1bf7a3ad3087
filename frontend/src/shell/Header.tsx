import { PRODUCT_NAME } from '../product';
import { ProjectSwitcher } from '../projects/ProjectSwitcher';
import { Logo } from './Logo';
import { ThemeToggle } from './ThemeToggle';
import { useAppVersion } from './useAppVersion';

/** The top bar: logo, product name, version, the appearance menu and the project control. */
export function Header() {
  const version = useAppVersion();
  return (
    <header className="flex items-center gap-3 border-b px-6 py-3">
      <Logo className="size-6" />
      <h1 className="text-lg font-semibold tracking-tight">{PRODUCT_NAME}</h1>
      {version && (
        <span className="rounded-full bg-muted px-2 py-0.5 text-xs text-muted-foreground">v{version}</span>
      )}
      <div className="flex-1" />
      <ThemeToggle />
      <div data-tour="project-switcher">
        <ProjectSwitcher />
      </div>
    </header>
  );
}
