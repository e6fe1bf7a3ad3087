// Records the backend answers, as the interface reads them.

/** A JSON object whose fields the view that shows it reads. */
export type JsonObject = Record<string, unknown>;

export type DetectionStatus = 'pending' | 'confirmed' | 'rejected';

export interface Detection {
  id: string;
  start: number;
  end: number;
  original_start?: number | null;
  original_end?: number | null;
  text: string;
  pii_type: string;
  confidence: number;
  source: string;
  status: DetectionStatus;
  cluster_id?: string | null;
  metadata_json?: string | null;
  rule_id?: string | null;
}

export type DocumentStatus = 'uploaded' | 'detecting' | 'detected' | 'anonymized' | 'error' | 'purged';

export interface DocumentWarning {
  code: string;
  message: string;
  params?: JsonObject;
}

export interface DocumentRecord {
  id: string;
  text: string;
  filename: string | null;
  mime_type: string;
  char_count: number;
  page_count: number | null;
  warnings: DocumentWarning[];
  extraction_method: string | null;
  status: DocumentStatus;
  detection_inputs: JsonObject | null;
  quality: JsonObject | null;
  /** The project the document is filed in. */
  project_id?: string;
}

export interface Project {
  id: string;
  name: string;
  document_count: number;
  has_mapping: boolean;
  mapping_destroyed_at: string | null;
}

export interface DocumentSummary {
  id: string;
  filename: string | null;
  mime_type: string;
  status: string;
  created_at: string;
}

/** The settings record of GET and PUT /settings. */
export interface SettingsRecord {
  ui_language: string;
  ui_language_stored: boolean;
  detection_language: string;
  default_threshold: string;
  default_pii_types: string[];
  compute_profile_override: string;
  onboarding_completed: string;
  onboarding_tour_version: string | null;
  key_backup_done: string;
  detection_depth: string;
  public_authorities_are_pii: boolean;
  crash_reporting_enabled: string;
  crash_hint_shown: string;
  system_ram_gb: number;
  detected_profile: string;
  gpu_available: boolean;
  crash_reporting_available: boolean;
  /** The colour theme the user chose: "system", "light" or "dark". */
  ui_theme?: string;
  /** The tour's way back (JSON text) while a tour is under way, else null. */
  tour_return?: string | null;
}

export type SettingsKey = keyof SettingsRecord;

export interface ModelInfo {
  downloaded: boolean;
  model_type: string;
  size_mb: number;
}

export interface ModelsStatus {
  models: Record<string, ModelInfo>;
  total_download_mb: number;
}

export interface SecurityStatus {
  has_key: boolean;
  key_recovery_needed: boolean;
}

export interface KeyExport {
  key_base64: string;
}

/** One stack frame of a crash report: no message, no content. */
export interface CrashFrame {
  file: string;
  line: number;
  function: string;
}

export interface FrontendCrashReport {
  frames: CrashFrame[];
}

/** Interactive PDF content an export removed. */
export interface InteractiveRemoved {
  links: number;
  form_fields: number;
  annotations: number;
  active_content: number;
  attachments: number;
  invalid: boolean;
}

export interface ExportResult {
  blob: Blob;
  layoutAdjusted: boolean;
  redactedScan: boolean;
  renameNotApplied: boolean;
  attachmentsReplaced: number;
  interactiveRemoved: InteractiveRemoved;
  qualityStatus: string;
  warningCodes: string[];
}

export interface ProcessingLogFilters {
  projectId?: string;
  operation?: string;
  dateFrom?: string;
  dateTo?: string;
}

export interface BatchFilter {
  project_id?: string;
  status?: string;
}

// The anonymized result as the anonymize and anonymized endpoints answer it.

/** One placeholder of a project's mapping and the original value behind it. */
export interface MappingEntry {
  placeholder: string;
  original_text: string;
  pii_type: string;
  occurrences: number;
  label?: string | null;
  superseded_by?: string | null;
}

export interface EntityCluster {
  id: string;
  canonical_text: string;
  pii_type: string;
  placeholder: string;
  member_texts: string[];
  detection_count: number;
}

export interface AnonymizationStats {
  total_replacements: number;
  unique_entities: number;
  pii_types_found: string[];
}

export interface AnonymizationResult {
  anonymized_text: string;
  mapping: MappingEntry[];
  clusters: EntityCluster[];
  stats: AnonymizationStats;
  project_id: string;
  warnings?: string[];
  /** The filters the stored result was made with. */
  options?: StoredAnonymizeOptions;
}

export interface StoredAnonymizeOptions {
  enabled_types: string[] | null;
  confidence_threshold: number | null;
  disabled_labels: string[];
}

// Batches: the backend's record of a multi-file intake and its items.

export type BatchItemStatus = 'queued' | 'uploaded' | 'detecting' | 'detected' | 'failed';

export interface BatchItem {
  id: string;
  position: number;
  filename: string;
  status: BatchItemStatus;
  document_id: string | null;
  error_code: string | null;
}

export interface Batch {
  id: string;
  project_id: string;
  items: BatchItem[];
  status: string;
}

// De-anonymization: a model's answer restored from the project's mapping.

export interface DeanonymizeResult {
  restored_text: string;
  replacements_made: number;
  unmatched_placeholders: string[];
  exact_restore: boolean;
  /** Every placeholder of the input the restore recognised, in any form: UTF-8 byte ranges of the input. */
  placeholder_spans?: { begin: number; end: number }[];
}

export interface RestoredFile {
  file_base64: string;
  mime_type: string;
  filename: string;
  format: string;
}

export interface RestoreWarning {
  code: string;
  message: string;
  params?: Record<string, unknown>;
}

export interface DeanonymizeFileResult extends DeanonymizeResult {
  input_text: string;
  download: RestoredFile | null;
  warnings: RestoreWarning[];
}
