import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { Project } from '../api/records';
import { Button } from '../components/ui/button';
import { deleteProject } from '../stores/documentSession';
import { useProjectStore } from '../stores/projectStore';
import { ModalDialog } from './ModalDialog';

interface ProjectDialogProps {
  project: Project | null;
  onClose: () => void;
  /** Takes the focus when the dialog closes, as the menu entry that opened it is gone by then. */
  fallbackFocus?: () => HTMLElement | null;
}

/** Renames a project to the trimmed text; blank text cannot be submitted. */
export function RenameProjectDialog({ project, onClose, fallbackFocus }: ProjectDialogProps) {
  const { t } = useTranslation();
  const [name, setName] = useState('');
  const input = useRef<HTMLInputElement>(null);
  const [shownFor, setShownFor] = useState<Project | null>(null);
  // Each opening starts with the project's current name.
  if (project !== shownFor) {
    setShownFor(project);
    setName(project?.name ?? '');
  }
  const trimmed = name.trim();

  const close = () => {
    setName('');
    onClose();
  };
  const submit = async () => {
    if (!project || trimmed === '') return;
    try {
      await useProjectStore.getState().renameProject(project.id, trimmed);
      toast.success(t('toast.projectRenamed'));
    } catch {
      // The switcher says nothing about a failed rename.
    }
    close();
  };

  return (
    <ModalDialog
      open={project !== null}
      onOpenChange={(open) => !open && close()}
      title={t('projects.renameProject')}
      initialFocus={input}
      fallbackFocus={fallbackFocus}
      footer={
        <>
          <Button variant="outline" onClick={close}>
            {t('common.cancel')}
          </Button>
          <Button disabled={trimmed === ''} onClick={() => void submit()}>
            {t('common.rename')}
          </Button>
        </>
      }
    >
      <input
        ref={input}
        value={name}
        placeholder={t('projects.projectName')}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') void submit();
        }}
        className="h-9 w-full rounded-md border bg-background px-3 text-sm"
      />
    </ModalDialog>
  );
}

/** Deletes a project with all its documents and mappings after one question. */
export function DeleteProjectDialog({ project, onClose, fallbackFocus }: ProjectDialogProps) {
  const { t } = useTranslation();
  const confirm = async () => {
    if (!project) return;
    try {
      await deleteProject(project.id);
      toast.success(t('toast.projectDeleted'));
    } catch {
      // The switcher says nothing about a failed deletion.
    }
    onClose();
  };
  return (
    <ModalDialog
      open={project !== null}
      onOpenChange={(open) => !open && onClose()}
      title={t('projects.deleteProject')}
      fallbackFocus={fallbackFocus}
      description={project ? t('projects.deleteConfirm', { name: project.name }) : undefined}
      footer={
        <>
          <Button variant="outline" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button variant="destructive" onClick={() => void confirm()}>
            {t('common.delete')}
          </Button>
        </>
      }
    >
      {project && (
        <p className="text-sm font-medium">
          {project.name} · {t('projects.documents', { count: project.document_count })}
        </p>
      )}
    </ModalDialog>
  );
}
