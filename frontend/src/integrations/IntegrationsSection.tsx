// The local AI integration in the settings: its switch, what it currently
// does, the extension install and the command that adds the server to the
// command-line assistant. Only the desktop host has it.
import { Check, Copy, Download, Plug } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { Button } from '../components/ui/button';
import { Switch } from '../components/ui/switch';
import { isDesktop } from '../platform/hostChannel';
import { installClaudeExtension } from '../platform/integration';
import { useCopiedFlag } from './useCopiedFlag';
import { useIntegrationSwitch } from './useIntegrationSwitch';
import { MESSAGE_TEXT } from '../lib/messageColours';

/** The command shown and copied unchanged. */
export const CLAUDE_CODE_COMMAND = 'claude mcp add veskor -- npx -y @veskor/mcp';

/** The section's icon, for the settings frame. */
export const INTEGRATIONS_ICON = Plug;

export function IntegrationsSection() {
  if (!isDesktop()) return null;
  return <DesktopIntegrations />;
}

function DesktopIntegrations() {
  const { t } = useTranslation();
  const integration = useIntegrationSwitch(t('settings.integrations.errorToggle'));
  const { copied, copy } = useCopiedFlag();
  const { checked } = integration;

  const install = async () => {
    try {
      await installClaudeExtension();
    } catch {
      toast.error(t('settings.integrations.installClaudeMissing'));
    }
  };

  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-4">
        <label htmlFor="integrations-toggle" className="text-sm font-medium">
          {t('settings.integrations.toggle')}
        </label>
        <Switch
          id="integrations-toggle"
          checked={checked}
          disabled={!integration.usable}
          onCheckedChange={(next) => void integration.toggle(next)}
        />
      </div>
      <p className="text-xs text-muted-foreground">{t(checked ? 'settings.integrations.enabledHint' : 'settings.integrations.disabledHint')}</p>
      {checked && (
        <>
          {integration.status?.running && <p className={`text-xs ${MESSAGE_TEXT.success}`}>{t('settings.integrations.statusRunning')}</p>}
          <Button variant="outline" size="sm" className="self-start" onClick={() => void install()}>
            <Download className="size-4" aria-hidden />
            {t('settings.integrations.installClaude')}
          </Button>
          <p className="text-xs text-muted-foreground">{t('settings.integrations.installClaudeFolders')}</p>
          <div className="flex flex-col gap-1">
            <p className="text-xs font-medium">{t('settings.integrations.claudeCodeTitle')}</p>
            <p className="text-xs text-muted-foreground">{t('settings.integrations.claudeCodeHint')}</p>
            <div className="flex items-center gap-2">
              <code className="min-w-0 flex-1 overflow-x-auto rounded-md border px-2 py-1 text-[11px] whitespace-nowrap">{CLAUDE_CODE_COMMAND}</code>
              <Button variant="ghost" size="sm" onClick={() => void copy(CLAUDE_CODE_COMMAND)}>
                {copied ? <Check className="size-4" aria-hidden /> : <Copy className="size-4" aria-hidden />}
                {t(copied ? 'settings.integrations.copied' : 'settings.integrations.copyCommand')}
              </Button>
            </div>
          </div>
        </>
      )}
      <p className="text-xs text-muted-foreground">{t('settings.integrations.securityNote')}</p>
    </div>
  );
}
