// The API token and launch identity the host gave the backend. The page asks
// the host for both once during start-up and sends them on every backend
// request; the host answers them only to the page on the backend's origin.
import { invokeHost, isDesktop } from './hostChannel';

let apiToken: string | null = null;
let launchIdentity: string | null = null;

const nonEmptyText = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** Asks the host for the token and the launch identity together; a refusal leaves both unknown. */
export async function establishBackendIdentity(): Promise<void> {
  if (!isDesktop()) return;
  try {
    const [token, identity] = await Promise.all([
      invokeHost<unknown>('get_api_token'),
      invokeHost<unknown>('get_launch_identity'),
    ]);
    apiToken = nonEmptyText(token);
    launchIdentity = nonEmptyText(identity);
  } catch (error) {
    console.error('[platform] Failed to establish the managed backend identity:', error);
    apiToken = null;
    launchIdentity = null;
  }
}

/** The two identity headers when both values are known; no header otherwise. */
export function backendAuthHeaders(): Record<string, string> {
  if (!apiToken || !launchIdentity) return {};
  return { 'X-Veskor-Token': apiToken, 'X-Veskor-Launch-Id': launchIdentity };
}
