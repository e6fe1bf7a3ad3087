#pragma once

// The SQL of the schema steps after the first, one file per area so each
// area keeps its tables next to its own code. A step's text never changes
// once released; later changes are new steps.
namespace veskor::backend::storage::schema {

// Documents, their sealed text and original bytes, and their detections.
extern const char* const kDocumentsStep;
// Detection runs, custom rules and detection profiles.
extern const char* const kDetectionRunsStep;
// Anonymized results, project mappings and entity-label overrides.
extern const char* const kAnonymizationStep;
// Anything the export needs to keep (nothing so far).
extern const char* const kExportStep;
// Batches of documents and their items.
extern const char* const kBatchesStep;
extern const char* const kProcessingLogStep;
// Rule terms sealed.
extern const char* const kRuleTermsSealedStep;
// File names sealed (documents, batch items, processing log), log chain version 2.
extern const char* const kFileNamesSealedStep;
// The people each project learnt from the findings the user kept, sealed.
extern const char* const kKeptPeopleStep;
// The project's kept people indexed by the words of their names.
extern const char* const kKeptPeopleIndexStep;

}  // namespace veskor::backend::storage::schema
