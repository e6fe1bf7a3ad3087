// The De-Anonymize tab: a notice when no mapping can restore, else the
// input or the restored result.
import { useProjectStore } from '../stores/projectStore';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { DeanonymizeInputView, type FileIntake } from './DeanonymizeInputView';
import { DeanonymizeResultView } from './DeanonymizeResultView';
import { MappingDestroyedNotice, NoMappingNotice } from './MappingNotices';
import { useRestoreProjectId, useRestoreSession } from './useRestoreSession';

export function DeAnonymizeView(intake: FileIntake) {
  const projectId = useRestoreProjectId();
  const session = useRestoreSession(projectId);
  const hasActiveMapping = useProjectStore((state) => state.hasActiveMapping);
  const destroyedAt = useProjectStore((state) => state.currentProject?.mapping_destroyed_at ?? null);
  const mappingEntries = useAnonymizationStore((state) => state.mapping.length);

  if (!hasActiveMapping && mappingEntries === 0) {
    return destroyedAt ? <MappingDestroyedNotice destroyedAt={destroyedAt} /> : <NoMappingNotice />;
  }
  if (session.outcome) return <DeanonymizeResultView outcome={session.outcome} onStartOver={session.startOver} />;
  return <DeanonymizeInputView session={session} mappingEntries={mappingEntries} {...intake} />;
}
