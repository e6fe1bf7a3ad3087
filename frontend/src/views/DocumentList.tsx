// Loaded on demand: the document list of the current project.
export { DocumentListSidebar } from '../projects/DocumentListSidebar';
