// The anonymized result's store and its pure helpers. The views (AnonymizeBar,
// AnonymizedView, AnonymizedText) are imported from their own files so that
// they stay in the lazily loaded document viewer.
export { useAnonymizationStore, resultFields } from '../stores/anonymizationStore';
export { isOcrExtraction } from './ocr';
export { PLACEHOLDER_PATTERN, placeholderPieces, type TextPiece } from './placeholderPieces';
export { anonymizeCounts } from './anonymizeCounts';
