// The mapping panel beside the result, the placeholder labels and the mapping export.
export { MappingPanel, type MappingPanelProps } from './MappingPanel';
export { MappingGroup } from './MappingGroup';
export { MappingRow } from './MappingRow';
export { MappingExportButton, type MappingExportButtonProps } from './MappingExportButton';
export { useEntityLabelStore, overridesByKey, findOverride, type EntityLabelOverride } from '../stores/entityLabelStore';
export { exportLanguage } from './exportLanguage';
export { normalizeSurface, entityLabelKey } from '../detection/placeholders';
export { renameErrorKey } from './renameErrorKey';
export { findRenamedPlaceholder, groupMapping, supersededLists } from './mappingGroups';
export { mappingFileName, safeProjectFileStem } from './mappingFileName';
export type { Reanonymize } from './labelChange';
