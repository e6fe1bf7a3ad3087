// "Several files…": picks files or a folder and starts a batch with them.
import { Files, FolderOpen } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { Button } from '../components/ui/button';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../components/ui/dropdown-menu';
import { pickDocumentFiles, pickDocumentFolder } from '../platform/documentFiles';
import { isDesktop } from '../platform/hostChannel';
import { ACTIVE_PHASES, BATCH_ACCEPT, useBatchStore, type BatchEntry, type DetectionRunner } from '../stores/batchStore';
import { DEFAULT_PROJECT_ID, useProjectStore } from '../stores/projectStore';
import { fileEntries, pathEntries, pickBrowserFiles } from './pickBatchEntries';

/** The entries of one pick; null when the dialog was cancelled or failed. */
async function pickEntries(source: 'files' | 'folder'): Promise<BatchEntry[] | null> {
  if (!isDesktop()) {
    const files = await pickBrowserFiles(BATCH_ACCEPT);
    return files === null ? null : fileEntries(files);
  }
  try {
    const picked = source === 'files' ? await pickDocumentFiles(BATCH_ACCEPT) : await pickDocumentFolder(BATCH_ACCEPT);
    return picked === null ? null : pathEntries(picked);
  } catch (error) {
    console.error('[batch] picker failed:', error);
    return null;
  }
}

export function BatchButton({ runner }: { runner: DetectionRunner }) {
  const { t } = useTranslation();
  const active = useBatchStore((state) => ACTIVE_PHASES.includes(state.phase));

  const pick = async (source: 'files' | 'folder') => {
    if (source === 'folder' && !isDesktop()) {
      toast.info(t('batch.folderDesktopOnly'));
      return;
    }
    const entries = await pickEntries(source);
    if (entries === null) return;
    if (entries.length === 0) {
      toast.info(t('batch.nothingSelected'));
      return;
    }
    const projectId = useProjectStore.getState().currentProject?.id ?? DEFAULT_PROJECT_ID;
    void useBatchStore.getState().start(entries, projectId, runner);
  };

  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild disabled={active}>
        <Button variant="outline" disabled={active}>
          <Files aria-hidden="true" className="size-4" />
          {t('batch.button')}
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start">
        <DropdownMenuItem onSelect={() => void pick('files')}>
          <Files aria-hidden="true" className="size-4" />
          {t('batch.pickFiles')}
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={() => void pick('folder')}>
          <FolderOpen aria-hidden="true" className="size-4" />
          {t('batch.pickFolder')}
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
