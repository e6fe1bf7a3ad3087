// Loaded on demand; this build does not carry the view yet.
export { ViewInPreparation as SettingsTab } from './ViewInPreparation';
