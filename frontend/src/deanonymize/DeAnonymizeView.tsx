// The De-Anonymize tab: a notice when no mapping can restore, else the
// input or the restored result.
import { useProjectStore } from '../stores/projectStore';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { DeanonymizeInputView, type FileIntake } from './DeanonymizeInputView';
import { DeanonymizeResultView } from './DeanonymizeResultView';
import { MappingDestroyedNotice, NoMappingNotice } from './MappingNotices';
import { useRestoreEntryCount } from './useRestoreEntryCount';
import { useRestoreProjectId, useRestoreSession } from './useRestoreSession';

export function DeAnonymizeView(intake: FileIntake) {
  const projectId = useRestoreProjectId();
  const session = useRestoreSession(projectId);
  const hasActiveMapping = useProjectStore((state) => state.hasActiveMapping);
  const destroyedAt = useProjectStore((state) => state.currentProject?.mapping_destroyed_at ?? null);
  const documentEntries = useAnonymizationStore((state) => state.mapping.length);
  // The count the restore uses: the project's mapping, not the open document's.
  const restoreEntries = useRestoreEntryCount(projectId);
  const nothingToRestore = restoreEntries !== null ? restoreEntries === 0 : !hasActiveMapping && documentEntries === 0;

  let view;
  if (nothingToRestore) {
    view = destroyedAt ? <MappingDestroyedNotice destroyedAt={destroyedAt} /> : <NoMappingNotice />;
  } else if (session.outcome) {
    view = <DeanonymizeResultView outcome={session.outcome} onStartOver={session.startOver} />;
  } else {
    view = <DeanonymizeInputView session={session} mappingEntries={restoreEntries} {...intake} />;
  }
  // The tab's panel clips: the view scrolls itself in a window too short for it.
  return (
    <div data-testid="deanonymize-scroll" className="h-full overflow-y-auto">
      {view}
    </div>
  );
}
