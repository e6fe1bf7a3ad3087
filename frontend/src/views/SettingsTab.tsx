// Loaded on demand: the Settings tab.
export { SettingsTab } from '../settings/SettingsTab';
