import * as Menu from '@radix-ui/react-dropdown-menu';
import { Check, ChevronDown, Folder, Pencil, Plus, Trash2 } from 'lucide-react';
import { useRef, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import type { Project } from '../api/records';
import { Button } from '../components/ui/button';
import { DropdownMenuContent } from '../components/ui/dropdown-menu';
import { Tooltip } from '../components/ui/tooltip';
import { confirmLeaveRunningDetection } from '../detectionRun/activeRun';
import { cn } from '../lib/cn';
import { switchProject } from '../stores/documentSession';
import { DEFAULT_PROJECT_ID, useProjectStore } from '../stores/projectStore';
import { DeleteProjectDialog, RenameProjectDialog } from './ProjectDialogs';
import { nextProjectName } from './projectNames';

const ITEM = 'flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 text-sm select-none focus:bg-accent data-[disabled]:pointer-events-none data-[disabled]:opacity-50';

/** The header's project control: switch, create, rename and delete projects. */
export function ProjectSwitcher() {
  const { t } = useTranslation();
  const projects = useProjectStore((state) => state.projects);
  const currentProject = useProjectStore((state) => state.currentProject);
  const [creating, setCreating] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [renaming, setRenaming] = useState<Project | null>(null);
  const [deleting, setDeleting] = useState<Project | null>(null);
  // The dialog an entry's button asked for: it opens once the menu has closed and handed
  // back the focus, which the menu then keeps from its trigger.
  const dialogAfterMenu = useRef<(() => void) | null>(null);
  // Where the focus goes back when such a dialog closes: the menu's trigger, as the entry is gone.
  const trigger = useRef<HTMLButtonElement>(null);
  const menuTrigger = () => trigger.current;
  const leaveMessage = t('detection.leaveRunningConfirm');

  const selectProject = async (projectId: string) => {
    if (await confirmLeaveRunningDetection(leaveMessage)) await switchProject(projectId);
  };

  const createProject = async () => {
    if (!(await confirmLeaveRunningDetection(leaveMessage))) return;
    setCreating(true);
    try {
      const store = useProjectStore.getState();
      const name = nextProjectName(t('projects.defaultProject'), store.projects.map((held) => held.name));
      const project = await store.createProject(name);
      await switchProject(project.id);
      toast.success(t('toast.projectCreated'));
    } catch {
      // A failed creation shows nothing.
    } finally {
      setCreating(false);
    }
  };

  // The entry's own buttons open their dialog without choosing the entry.
  const openDialog = (open: (project: Project) => void, project: Project) => (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    dialogAfterMenu.current = () => open(project);
    setMenuOpen(false);
  };

  const dialogs = (
    <>
      <RenameProjectDialog project={renaming} onClose={() => setRenaming(null)} fallbackFocus={menuTrigger} />
      <DeleteProjectDialog project={deleting} onClose={() => setDeleting(null)} fallbackFocus={menuTrigger} />
    </>
  );

  if (projects.length <= 1) {
    return (
      <>
        <Button variant="outline" size="sm" disabled={creating} onClick={() => void createProject()}>
          <Plus aria-hidden="true" className="size-4" />
          {t('projects.newProject')}
        </Button>
        {dialogs}
      </>
    );
  }

  return (
    <>
      <Menu.Root
        modal={false}
        open={menuOpen}
        onOpenChange={(open) => {
          setMenuOpen(open);
          if (open) void useProjectStore.getState().loadProjects();
        }}
      >
        <Menu.Trigger asChild>
          <Button ref={trigger} variant="outline" size="sm">
            <Folder aria-hidden="true" className="size-4" />
            <span className="max-w-[150px] truncate">{currentProject?.name ?? '—'}</span>
            <ChevronDown aria-hidden="true" className="size-4" />
          </Button>
        </Menu.Trigger>
        <DropdownMenuContent
          align="end"
          className="w-64"
          onCloseAutoFocus={(event) => {
            const openDialogNow = dialogAfterMenu.current;
            dialogAfterMenu.current = null;
            if (!openDialogNow) return;
            event.preventDefault();
            openDialogNow();
          }}
        >
          <Menu.Label className="px-2 py-1.5 text-xs font-semibold text-muted-foreground">{t('projects.switchProject')}</Menu.Label>
          <Menu.Separator className="my-1 h-px bg-border" />
          {projects.map((project) => (
            <Menu.Item
              key={project.id}
              className={ITEM}
              aria-current={project.id === currentProject?.id ? 'true' : undefined}
              onSelect={() => void selectProject(project.id)}
            >
              {/* The current project is marked with a check; the others keep its room. */}
              <Check aria-hidden="true" className={cn('size-4 flex-none', project.id !== currentProject?.id && 'invisible')} />
              <div className="flex min-w-0 flex-1 flex-col">
                <span className={cn('truncate', project.id === currentProject?.id && 'font-medium')}>{project.name}</span>
                <span className="text-xs text-muted-foreground">{t('projects.documents', { count: project.document_count })}</span>
              </div>
              {project.id !== DEFAULT_PROJECT_ID && (
                <>
                  <Tooltip content={t('common.rename')}>
                    <Button variant="ghost" size="icon" className="size-6" aria-label={t('common.rename')} onClick={openDialog(setRenaming, project)}>
                      <Pencil aria-hidden="true" className="size-3.5" />
                    </Button>
                  </Tooltip>
                  <Tooltip content={t('common.delete')}>
                    <Button variant="ghost" size="icon" className="size-6" aria-label={t('common.delete')} onClick={openDialog(setDeleting, project)}>
                      <Trash2 aria-hidden="true" className="size-3.5" />
                    </Button>
                  </Tooltip>
                </>
              )}
            </Menu.Item>
          ))}
          <Menu.Separator className="my-1 h-px bg-border" />
          <Menu.Item className={ITEM} disabled={creating} onSelect={() => void createProject()}>
            <Plus aria-hidden="true" className="size-4" />
            {t('projects.newProject')}
          </Menu.Item>
        </DropdownMenuContent>
      </Menu.Root>
      {dialogs}
    </>
  );
}
