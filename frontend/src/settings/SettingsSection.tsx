// The common frame of one settings section: icon and title, an optional hint, the controls.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

export interface SettingsSectionProps {
  icon: LucideIcon;
  title: string;
  hint?: string;
  children?: ReactNode;
}

export function SettingsSection({ icon: Icon, title, hint, children }: SettingsSectionProps) {
  return (
    <section className="flex flex-col gap-3">
      <div className="flex items-center gap-2">
        <Icon className="size-4 text-muted-foreground" aria-hidden />
        <h3 className="text-sm font-semibold">{title}</h3>
      </div>
      {hint && <p className="text-sm text-muted-foreground">{hint}</p>}
      {children}
    </section>
  );
}
