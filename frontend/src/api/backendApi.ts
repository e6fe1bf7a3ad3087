// The backend API client: one method per backend operation, grouped. Every
// endpoint the page calls is listed here.
import { crashReports, health, models, processingLog, profiles, rules, security, settings } from './configApi';
import { detectionStream } from './detectionStream';
import { anonymization, detection, documents } from './documentApi';
import { batches, entityLabels, projects } from './projectApi';

export const api = {
  documents,
  detection,
  detectionStream,
  anonymization,
  projects,
  batches,
  entityLabels,
  rules,
  profiles,
  processingLog,
  settings,
  crashReports,
  health,
  models,
  security,
};

