import { Upload } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { useFilePicker, type FileCallback } from './useFilePicker';

/** Opens the file picker; the chosen file is checked, then handed on or uploaded. */
export function UploadButton({ onFile, label }: { onFile?: FileCallback; label?: string }) {
  const { t } = useTranslation();
  const { openFilePicker } = useFilePicker(onFile);
  return (
    <Button variant="outline" onClick={() => void openFilePicker()}>
      <Upload aria-hidden="true" className="size-4" />
      {label ?? t('upload.uploadButton')}
    </Button>
  );
}
