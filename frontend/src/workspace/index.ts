// Bringing documents in and the Anonymize tab around them.
export { apiErrorMessage } from '../api/apiErrorMessage';
export { applyDocumentQuality } from '../stores/applyDocumentQuality';
export { DocumentArea } from './DocumentArea';
export { DropZone } from './DropZone';
export {
  ACCEPTED_MIME_TYPES,
  DOCUMENT_ACCEPT,
  LARGE_FILE_NOTICE_BYTES,
  LARGE_TEXT_WARNING_CHARS,
  checkDocumentFile,
  checkedType,
} from './intakeRules';
export { JourneyBar } from './JourneyBar';
export { PasteInput } from './PasteInput';
export { UploadButton } from './UploadButton';
export { UploadPage } from './UploadPage';
export { handleFile, useFilePicker, type FileCallback } from './useFilePicker';
export { openIntegrationDocument, useIntegrationOpenDocument } from './useIntegrationOpenDocument';
export { Workspace } from './Workspace';
