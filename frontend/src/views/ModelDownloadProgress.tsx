// Loaded on demand: the first-run model download.
export { ModelDownloadProgress } from '../modelDownload/ModelDownloadProgress';
