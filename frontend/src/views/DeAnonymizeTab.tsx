// The De-Anonymize tab, loaded on demand: the restore view with the intake's
// drop area and file button.
import { DeAnonymizeView } from '../deanonymize/DeAnonymizeView';
import { DropZone } from '../workspace/DropZone';
import { UploadButton } from '../workspace/UploadButton';

export function DeAnonymizeTab() {
  return <DeAnonymizeView DropArea={DropZone} FileButton={UploadButton} />;
}
