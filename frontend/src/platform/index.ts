// The host bridge: the only way the interface speaks to the desktop host.
export { HostError, isDesktop } from './hostChannel';
export { backendAuthHeaders, establishBackendIdentity } from './backendIdentity';
export {
  BACKEND_POLL_INTERVAL_MS,
  BACKEND_WAIT_TIMEOUT_MS,
  getBackendFailure,
  notifyFrontendBooted,
  onBackendDied,
  restartApplication,
  waitForBackend,
} from './backendLifecycle';
export {
  DATA_FOLDER_HINT,
  LOGS_FOLDER_HINT,
  openDataDirectory,
  openExternalUrl,
  openLogsDirectory,
  showConfirmation,
  writeClipboardText,
} from './desktopServices';
export {
  MIME_BY_EXTENSION,
  anonymizedFileName,
  basename,
  extensionsFromAccept,
  mimeTypeForName,
  pickDocumentFiles,
  pickDocumentFolder,
  pickFile,
  readDocumentFile,
  toArrayBuffer,
  type PickedDocument,
} from './documentFiles';
export {
  bytesToBase64,
  chooseSaveTarget,
  reportSaveFailure,
  saveBase64File,
  saveTextFile,
  writeSaveTarget,
  type SaveOutcome,
  type SavePayload,
  type SaveTarget,
} from './saveFiles';
export {
  checkForUpdate,
  checkNativeUpdate,
  getAppVersion,
  installNativeUpdate,
  trustedDownloadUrl,
  type NativeUpdateInfo,
  type UpdateInfo,
} from './updates';
export {
  INTEGRATION_OFF,
  getIntegrationIntent,
  getIntegrationStatus,
  installClaudeExtension,
  onIntegrationOpenDocument,
  setIntegrationEnabled,
  type IntegrationStatus,
} from './integration';
