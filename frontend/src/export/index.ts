// Copy and export of the anonymized result.
export { ExportActions, type ExportActionsProps } from './ExportActions';
export { exportFormatsFor, type ExportFormat } from './exportFormats';
export { LLM_PROMPT_PREFIX } from './llmPrompt';
