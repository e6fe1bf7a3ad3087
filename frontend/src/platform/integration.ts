// The local integration for outside tools: its switch, the extension
// package, and the documents those tools ask the application to show.
import { invokeHost, isDesktop, listenHost } from './hostChannel';

export interface IntegrationStatus {
  enabled: boolean;
  running: boolean;
}

/** The status in browser mode, where there is no integration. */
export const INTEGRATION_OFF: IntegrationStatus = Object.freeze({ enabled: false, running: false });

export async function getIntegrationStatus(): Promise<IntegrationStatus> {
  if (!isDesktop()) return INTEGRATION_OFF;
  return invokeHost<IntegrationStatus>('get_integration_status');
}

export async function setIntegrationEnabled(enabled: boolean): Promise<IntegrationStatus> {
  if (!isDesktop()) return INTEGRATION_OFF;
  return invokeHost<IntegrationStatus>('set_integration_enabled', { enabled });
}

/** The document an outside tool asked to show, or null; the host hands it out once. */
export async function getIntegrationIntent(): Promise<string | null> {
  if (!isDesktop()) return null;
  try {
    const documentId = await invokeHost<unknown>('get_integration_intent');
    return typeof documentId === 'string' ? documentId : null;
  } catch {
    return null;
  }
}

export async function installClaudeExtension(): Promise<void> {
  if (!isDesktop()) return;
  await invokeHost('install_claude_extension');
}

/** Calls back with the document id whenever an outside tool asks to show a document. */
export async function onIntegrationOpenDocument(callback: (documentId: string) => void): Promise<() => void> {
  if (!isDesktop()) return () => undefined;
  try {
    return await listenHost<{ document_id?: unknown }>('integration-open-document', (payload) => {
      if (typeof payload?.document_id === 'string') callback(payload.document_id);
    });
  } catch {
    return () => undefined;
  }
}
