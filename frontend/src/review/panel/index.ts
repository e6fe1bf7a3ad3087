// The review's side panel and what other review views use of it.
export { ReviewPanel, type ReviewPanelProps } from './ReviewPanel';
export { TypeGroup } from './TypeGroup';
export { ClusterRow } from './ClusterRow';
export { DetectionRow } from './DetectionRow';
export { ResidualRiskBanner } from './ResidualRiskBanner';
export { useResidualRiskStore, RESIDUAL_RISK_TYPES } from './useResidualRiskStore';
export { formatSources, SOURCE_LABEL_KEYS } from './formatSources';
export { groupEntries, sortIntoPanel } from './panelGroups';
export { applyClusterStatus } from '../actions/clusterActions';
