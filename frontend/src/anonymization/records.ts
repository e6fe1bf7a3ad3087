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
}
