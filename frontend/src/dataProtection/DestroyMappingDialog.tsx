import { AlertTriangle, Download, ShieldCheck } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import type { Project } from '../api/records';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { showConfirmation } from '../platform/desktopServices';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useEntityLabelStore } from '../stores/entityLabelStore';
import { useProjectStore } from '../stores/projectStore';
import { downloadCertificate } from './certificate';
import { DataProtectionDialog } from './DataProtectionDialog';
import { typedNameMatches } from './mappingSectionRules';
import { MESSAGE_TEXT } from '../lib/messageColours';

interface DestroyMappingDialogProps {
  project: Pick<Project, 'id' | 'name'> & Partial<Pick<Project, 'document_count'>>;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

interface DestroyAnswer {
  placeholders_destroyed?: number;
  affected_documents: number;
}

/** The guarded destruction of a project's mapping: typed name, native confirmation, request, certificate. */
export function DestroyMappingDialog({ project, open, onOpenChange }: DestroyMappingDialogProps) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState('');
  const [entryCount, setEntryCount] = useState<number | null>(null);
  const [running, setRunning] = useState(false);
  const [answer, setAnswer] = useState<DestroyAnswer | null>(null);

  useEffect(() => {
    if (!open) return;
    setTyped('');
    setEntryCount(null);
    setAnswer(null);
    let alive = true;
    api.projects
      .getMapping(project.id)
      .then((mapping) => alive && setEntryCount(mapping.entry_count))
      .catch((error: unknown) => {
        if (!alive) return;
        if (error instanceof ApiError && error.code === 'MAPPING_NOT_FOUND') {
          toast.info(t('destroyMapping.alreadyGone'));
          onOpenChange(false);
        }
      });
    return () => {
      alive = false;
    };
    // Asked once per opening; the callbacks may change between renders.
  }, [open, project.id]);

  const destroy = async () => {
    if (!typedNameMatches(typed, project.name) || running) return;
    if (!(await showConfirmation(t('destroyMapping.nativeConfirm', { name: project.name })))) return;
    setRunning(true);
    try {
      const done = (await api.projects.destroyMapping(project.id)) as DestroyAnswer;
      setAnswer(done);
      toast.success(t('destroyMapping.done', { count: done.placeholders_destroyed ?? 0 }));
      const projects = useProjectStore.getState();
      if (projects.currentProject?.id === project.id) {
        projects.setHasActiveMapping(false);
        useAnonymizationStore.getState().clearAnonymization();
        useEntityLabelStore.getState().clear();
      }
      void projects.loadProjects();
    } catch (error) {
      if (error instanceof ApiError && error.code === 'MAPPING_NOT_FOUND') {
        toast.info(t('destroyMapping.alreadyGone'));
        onOpenChange(false);
        void useProjectStore.getState().loadProjects();
      } else {
        toast.error(t('common.error'));
      }
    } finally {
      setRunning(false);
    }
  };

  const close = (next: boolean) => {
    if (!running) onOpenChange(next);
  };

  if (answer) {
    return (
      <DataProtectionDialog
        open={open}
        onOpenChange={close}
        title={
          <>
            <ShieldCheck aria-hidden="true" className="size-5 text-green-600" />
            {t('destroyMapping.doneTitle')}
          </>
        }
        description={t('destroyMapping.doneSummary', { entries: answer.placeholders_destroyed ?? 0, documents: answer.affected_documents })}
        footer={
          <>
            <Button variant="outline" disabled={running} onClick={() => close(false)}>
              {t('common.close')}
            </Button>
            <Button disabled={running} onClick={() => void downloadCertificate(project, setRunning)}>
              {running ? <Spinner className="size-4" /> : <Download aria-hidden="true" className="size-4" />}
              {t('destroyMapping.certificate')}
            </Button>
          </>
        }
      >
        <p className="text-sm text-muted-foreground">{t('destroyMapping.certificateHint')}</p>
      </DataProtectionDialog>
    );
  }

  return (
    <DataProtectionDialog
      open={open}
      onOpenChange={close}
      title={
        <>
          <AlertTriangle aria-hidden="true" className={`size-5 ${MESSAGE_TEXT.error}`} />
          {t('destroyMapping.title', { name: project.name })}
        </>
      }
      description={t('destroyMapping.explain')}
      footer={
        <>
          <Button variant="outline" disabled={running} onClick={() => close(false)}>
            {t('common.cancel')}
          </Button>
          <Button variant="destructive" disabled={running || !typedNameMatches(typed, project.name)} onClick={() => void destroy()}>
            {running && <Spinner className="size-4" />}
            {t('destroyMapping.confirmButton')}
          </Button>
        </>
      }
    >
      {project.document_count !== undefined && (
        // Which project this is, beyond its name: the mapping of exactly this one goes.
        <p className="text-sm font-medium">
          {project.name} · {t('projects.documents', { count: project.document_count })}
        </p>
      )}
      <ul className="list-disc pl-5 text-sm">
        {entryCount !== null && <li>{t('destroyMapping.consequenceEntries', { count: entryCount })}</li>}
        <li>{t('destroyMapping.consequenceDeanon')}</li>
        <li>{t('destroyMapping.consequenceOriginals')}</li>
        <li className={`font-bold ${MESSAGE_TEXT.error}`}>{t('destroyMapping.consequenceIrreversible')}</li>
      </ul>
      <label className="flex flex-col gap-1 text-sm">
        {t('destroyMapping.typeToConfirm', { name: project.name })}
        <input
          className="h-8 rounded-md border border-input bg-background px-2"
          placeholder={project.name}
          autoComplete="off"
          spellCheck={false}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
        />
      </label>
    </DataProtectionDialog>
  );
}
