import { KeyBackupSection, type KeyBackupSectionProps } from './KeyBackupSection';
import { DeleteAllDataSection } from './DeleteAllDataSection';
import { RestorabilitySection } from './RestorabilitySection';

/** The whole data-security section body: key backup and restore, restorability, deletion of all data. */
export function DataSecuritySection({ onOpenWizard }: KeyBackupSectionProps) {
  return (
    <div className="flex flex-col gap-4">
      <KeyBackupSection onOpenWizard={onOpenWizard} />
      <hr className="border-border" />
      <RestorabilitySection />
      <hr className="border-border" />
      <DeleteAllDataSection />
    </div>
  );
}
