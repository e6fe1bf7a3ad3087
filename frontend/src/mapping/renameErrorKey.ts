import { ApiError } from '../api/apiError';

/** The text key that explains why a label could not be saved or reset. */
export function renameErrorKey(failure: unknown): string {
  if (!(failure instanceof ApiError)) return 'common.error';
  switch (failure.code) {
    case 'KEY_RECOVERY_REQUIRED':
      return 'settings.recoveryBanner';
    case 'ENTITY_LABEL_LIMIT_EXCEEDED':
      return 'anonymize.renameLimit';
    case 'ENTITY_LABEL_INVALID':
      return String(failure.detail).includes('label_reserved') ? 'anonymize.renameReserved' : 'anonymize.renameInvalid';
    default:
      return 'common.error';
  }
}
