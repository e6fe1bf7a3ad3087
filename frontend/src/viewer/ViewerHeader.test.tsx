import { afterEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../i18n/i18n';
import { ViewerHeader } from './ViewerHeader';
import { renderWithTooltips } from '../test-support/menuTestKit';

afterEach(async () => {
  await i18n.changeLanguage('en');
});

function header(filename: string | null) {
  return renderWithTooltips(
    <ViewerHeader
      reviewStarted={false}
      filename={filename}
      charCount={1778}
      pageCount={null}
      hasDocumentId
      isDetecting={false}
      onDetect={vi.fn()}
      onCancel={vi.fn()}
      onCopy={vi.fn()}
      onNew={vi.fn()}
    />,
  );
}

describe('the viewer header in the app language', () => {
  it.each([
    { language: 'en', filename: 'pasted-text.txt', text: 'Pasted text · 1,778 characters' },
    { language: 'de', filename: 'pasted-text.txt', text: 'Eingefügter Text · 1.778 Zeichen' },
    { language: 'de', filename: 'brief.txt', text: 'brief.txt · 1.778 Zeichen' },
  ])('$language: $filename reads "$text"', async ({ language, filename, text }) => {
    await i18n.changeLanguage(language);
    const { container } = header(filename);
    expect(container.querySelector('[data-testid="document-title"]')?.textContent).toBe(text);
    // A name cut for want of room shows whole in its tooltip.
    expect(container.querySelector('[data-testid="document-name"]')?.getAttribute('title')).toBe(text.split(' · ')[0]);
  });
});
