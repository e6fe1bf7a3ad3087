import { Hash, Lock } from 'lucide-react';
import { useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { AnonymizationStats, MappingEntry } from '../api/records';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useDocumentStore } from '../stores/documentStore';
import { DEFAULT_PROJECT_ID, useProjectStore } from '../stores/projectStore';
import { isTourDemoDocument } from '../tour/demoDocument';
import type { Reanonymize } from './labelChange';
import { MappingExportButton } from './MappingExportButton';
import { MappingGroup } from './MappingGroup';
import { groupMapping, isActiveEntry, supersededLists } from './mappingGroups';
import { useEntityLabelStore } from '../stores/entityLabelStore';

export interface MappingPanelProps {
  mapping: MappingEntry[];
  stats: AnonymizationStats | null;
  onReanonymize: Reanonymize;
}

/** The placeholders of the result by type, with renaming and the mapping export. */
export function MappingPanel({ mapping, stats, onReanonymize }: MappingPanelProps) {
  const { t } = useTranslation();
  const resultProjectId = useAnonymizationStore((state) => state.projectId);
  const currentProject = useProjectStore((state) => state.currentProject);
  const heldProjectId = useEntityLabelStore((state) => state.projectId);
  const load = useEntityLabelStore((state) => state.load);
  const projectId = resultProjectId ?? currentProject?.id ?? DEFAULT_PROJECT_ID;
  // The tour's sample result lives only in the page: no project labels are asked for or applied to it.
  const showsTourDemo = useDocumentStore((state) => isTourDemoDocument(state.id));

  useEffect(() => {
    if (heldProjectId !== projectId && !showsTourDemo) void load(projectId);
  }, [heldProjectId, projectId, load, showsTourDemo]);

  const groups = useMemo(() => groupMapping(mapping), [mapping]);
  const superseded = useMemo(() => supersededLists(mapping), [mapping]);
  const activeCount = useMemo(() => mapping.filter(isActiveEntry).length, [mapping]);

  return (
    <aside data-tour="mapping-panel" className="flex h-full min-h-0 flex-col">
      <header className="border-b px-3 py-2">
        <div className="flex items-center gap-2">
          <Lock aria-hidden="true" className="size-4" />
          <h2 className="flex-1 text-sm font-semibold">{t('anonymize.mapping')}</h2>
          <span className="text-xs text-muted-foreground">{t('anonymize.mappingEntries', { count: activeCount })}</span>
          <MappingExportButton projectId={projectId} projectName={currentProject?.name ?? ''} disabled={mapping.length === 0} />
        </div>
        {stats && (
          <p className="mt-1 flex items-center gap-1 text-xs text-muted-foreground">
            <Hash aria-hidden="true" className="size-3" />
            {t('anonymize.replacements', { count: stats.total_replacements })}
            {' · '}
            {t('anonymize.types', { count: stats.pii_types_found.length })}
          </p>
        )}
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto p-2">
        {activeCount === 0 ? (
          <p className="p-4 text-center text-xs text-muted-foreground">{t('anonymize.noMappings')}</p>
        ) : (
          groups.map((group) => (
            <MappingGroup
              key={group.type}
              group={group}
              projectId={projectId}
              onReanonymize={onReanonymize}
              supersededByPlaceholder={superseded}
            />
          ))
        )}
      </div>
      <p className="border-t px-3 py-2 text-[11px] text-muted-foreground">{t('anonymize.mappingEncrypted')}</p>
    </aside>
  );
}
