export { AcceptMenu, type AcceptMenuProps } from './AcceptMenu';
export { DetectionWarningsBanner } from './DetectionWarningsBanner';
export { PreviewToggle } from './PreviewToggle';
export { ProfileSelect } from './ProfileSelect';
export { ReviewToolbar, type ReviewToolbarProps } from './ReviewToolbar';
export { SensitivitySlider } from './SensitivitySlider';
export { StatusCounts } from './StatusCounts';
export { TypesMenu } from './TypesMenu';
