// The result view of the Anonymize tab: its text, and saving it through the
// real save dialog.
import { dialogWindow, keys } from './desktop_calls.js';
import { waitFor } from './host.js';
import { click, findAll } from './main_road_page.js';

// The anonymized text as shown ('' while the result view is not on screen).
export async function anonymizedText(client) {
  return client.executeScript(
    `return document.querySelector('[data-testid="anonymized-text"]')?.textContent ?? '';`,
    [],
  );
}

// Presses a format button (".txt", ".docx", ...) and saves to `target` by
// typing it into the save dialog. An export the backend could not verify
// opens its own dialog instead; that fails here with its text.
export async function saveExport(client, button, target) {
  await click(client, { role: 'button', name: button });
  const shown = await waitFor(
    async () => {
      const unverified = await findAll(client, { role: 'alertdialog' });
      if (unverified.length > 0) return { unverified: true };
      try {
        return { window: await dialogWindow('Save', { timeout: 300 }) };
      } catch {
        return null;
      }
    },
    { timeout: 30000, message: `the save dialog of ${button}` },
  );
  if (shown.unverified) {
    const text = await client.executeScript('return document.querySelector("[role=alertdialog]").innerText;', []);
    throw new Error(`the export was not verified: ${text}`);
  }
  await keys(shown.window, 'ctrl+a', { text: target }, 'Return');
}
