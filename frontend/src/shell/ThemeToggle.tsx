import { Monitor, Moon, Sun } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from '../components/ui/dropdown-menu';
import { Tooltip } from '../components/ui/tooltip';
import { useThemeStore } from '../stores/themeStore';
import type { ThemeChoice } from '../theme/themePreference';
import { chooseTheme } from '../theme/chooseTheme';

const CHOICES = [
  { value: 'system', label: 'settings.themeSystem', Icon: Monitor },
  { value: 'light', label: 'settings.themeLight', Icon: Sun },
  { value: 'dark', label: 'settings.themeDark', Icon: Moon },
] as const;

/** The header's appearance menu. */
export function ThemeToggle() {
  const { t } = useTranslation();
  const theme = useThemeStore((state) => state.theme);
  const resolvedTheme = useThemeStore((state) => state.resolvedTheme);
  const Icon = theme === 'system' ? Monitor : resolvedTheme === 'dark' ? Moon : Sun;
  const label = t('settings.themeToggleLabel');

  return (
    <DropdownMenu>
      <Tooltip content={label}>
        <DropdownMenuTrigger asChild>
          <Button variant="ghost" size="icon" aria-label={label}>
            <Icon aria-hidden="true" className="size-4" />
          </Button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent align="end">
        <DropdownMenuRadioGroup value={theme} onValueChange={(value) => chooseTheme(value as ThemeChoice)}>
          {CHOICES.map(({ value, label: choiceLabel, Icon: ChoiceIcon }) => (
            <DropdownMenuRadioItem key={value} value={value}>
              <ChoiceIcon aria-hidden="true" className="size-4" />
              {t(choiceLabel)}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
