import { Download, ShieldCheck } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Project } from '../api/records';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { useProjectStore } from '../stores/projectStore';
import { downloadCertificate } from './certificate';
import { DestroyMappingDialog } from './DestroyMappingDialog';
import { mappingState, shownProject } from './mappingSectionRules';
import { Select, SelectItem } from '../components/ui/select';

export interface MappingSectionProps {
  /**
   * Draws the mapping-export button for the shown project (the settings view
   * passes the mapping feature's MappingExportButton); disabled without a mapping.
   */
  renderExportButton?: (project: Project, disabled: boolean) => ReactNode;
}

/** The compliance section body: export, destruction and certificate of a project's mapping. Renders nothing without projects. */
export function MappingSection({ renderExportButton }: MappingSectionProps) {
  const { t, i18n } = useTranslation();
  const projects = useProjectStore((state) => state.projects);
  const currentProject = useProjectStore((state) => state.currentProject);
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [downloading, setDownloading] = useState(false);
  // Whether a project has a mapping changes with every anonymization: read
  // the list afresh when the section opens rather than trust the last load.
  useEffect(() => {
    void useProjectStore.getState().loadProjects();
  }, []);
  const project = shownProject(projects, chosenId, currentProject);
  if (!project) return null;
  const state = mappingState(project);

  return (
    <div className="flex flex-col gap-3">
      {projects.length > 1 && (
        <Select
          aria-label={t('settings.compliance')}
          wrapperClassName="self-start" className="h-8 px-2 text-sm"
          value={project.id}
          onValueChange={(value) => setChosenId(value)}
        >
          {projects.map((item) => (
            <SelectItem key={item.id} value={item.id}>
              {/* The document count tells projects of similar names apart before an irreversible step. */}
              {`${item.name} (${t('projects.documents', { count: item.document_count })})`}
            </SelectItem>
          ))}
        </Select>
      )}
      <div className="flex items-center gap-3">
        {renderExportButton?.(project, !project.has_mapping)}
        <p className="text-xs text-muted-foreground">{t(project.has_mapping ? 'exportMapping.hint' : 'exportMapping.noMappingForProject')}</p>
      </div>
      {state === 'destroyed' && (
        <div className="flex flex-col gap-2 rounded-md border p-3 text-sm">
          <p className="flex gap-2">
            <ShieldCheck aria-hidden="true" className="size-4 flex-none text-green-600" />
            {t('destroyMapping.destroyedOn', { date: new Date(project.mapping_destroyed_at ?? '').toLocaleString(i18n.resolvedLanguage) })}
          </p>
          <Button variant="outline" size="sm" className="self-start" disabled={downloading} onClick={() => void downloadCertificate(project, setDownloading)}>
            {downloading ? <Spinner className="size-4" /> : <Download aria-hidden="true" className="size-4" />}
            {t('destroyMapping.certificate')}
          </Button>
        </div>
      )}
      {state === 'destroyable' && (
        <div className="flex flex-col gap-1">
          <Button variant="destructive" size="sm" className="self-start" onClick={() => setDialogOpen(true)}>
            {t('destroyMapping.action')}
          </Button>
          <p className="text-xs text-muted-foreground">{t('destroyMapping.hint')}</p>
        </div>
      )}
      {state === 'nothing' && <p className="text-sm text-muted-foreground">{t('destroyMapping.nothingToDestroy')}</p>}
      {project.mapping_destroyed_at && project.has_mapping && (
        <button
          type="button"
          className="self-start text-xs underline disabled:opacity-50"
          disabled={downloading}
          onClick={() => void downloadCertificate(project, setDownloading)}
        >
          {t('destroyMapping.previousCertificate', { date: new Date(project.mapping_destroyed_at).toLocaleDateString(i18n.resolvedLanguage) })}
        </button>
      )}
      <DestroyMappingDialog project={project} open={dialogOpen} onOpenChange={setDialogOpen} />
    </div>
  );
}
