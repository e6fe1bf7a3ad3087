import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ALL_PII_TYPES } from '../detection/piiTypes';
import { i18n } from '../i18n/i18n';
import { detection } from '../test-support/detections';
import { AnonymizeBar } from './AnonymizeBar';

const renderBar = (detections: ReturnType<typeof detection>[], isAnonymizing = false) => {
  const onAnonymize = vi.fn();
  render(
    <AnonymizeBar
      detections={detections}
      enabledTypes={[...ALL_PII_TYPES]}
      confidenceThreshold={0.5}
      disabledLabels={[]}
      isAnonymizing={isAnonymizing}
      onAnonymize={onAnonymize}
    />,
  );
  return onAnonymize;
};

describe('AnonymizeBar', () => {
  it('counts what is ready and starts the anonymization', () => {
    const onAnonymize = renderBar([
      detection({ start: 0, end: 1, status: 'confirmed' }),
      detection({ start: 2, end: 3 }),
      detection({ start: 4, end: 5, status: 'rejected' }),
    ]);
    expect(screen.getByText(/2 PII detections ready/).textContent).toBe('2 PII detections ready (1 confirmed, 1 pending) · 1 rejected');
    fireEvent.click(screen.getByRole('button', { name: 'Anonymize' }));
    expect(onAnonymize).toHaveBeenCalledOnce();
  });

  it('cannot start when nothing visible is left', () => {
    renderBar([detection({ start: 0, end: 1, status: 'rejected' }), detection({ start: 2, end: 3, confidence: 0.1 })]);
    expect((screen.getByRole('button', { name: 'Anonymize' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows the progress instead of the button while anonymizing', () => {
    renderBar([detection({ start: 0, end: 1 })], true);
    expect(screen.getByRole('status').textContent).toContain('Anonymizing: replacing detected data');
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('the notice of findings the filters leave in clear text', () => {
  const renderWith = (detections: ReturnType<typeof detection>[], enabledTypes: string[], confidenceThreshold: number) =>
    render(
      <AnonymizeBar
        detections={detections}
        enabledTypes={enabledTypes}
        confidenceThreshold={confidenceThreshold}
        disabledLabels={['Akte']}
        isAnonymizing={false}
        onAnonymize={vi.fn()}
      />,
    );
  const list = [
    detection({ id: 'confirmed-low', start: 0, end: 1, status: 'confirmed', confidence: 0.3 }),
    detection({ id: 'pending-low', start: 2, end: 3, confidence: 0.6 }),
    detection({ id: 'mail', pii_type: 'EMAIL', start: 4, end: 5, status: 'confirmed', confidence: 0.99 }),
    detection({ id: 'file', pii_type: 'OTHER', start: 6, end: 7, confidence: 0.99, metadata_json: '{"custom_label":"Akte"}' }),
    detection({ id: 'rejected-low', start: 8, end: 9, status: 'rejected', confidence: 0.1 }),
  ];

  it.each([
    {
      language: 'en',
      text: '3 detections stay in clear text: the sensitivity or the type filter leaves them out (Person, Email, Akte).',
    },
    {
      language: 'de',
      text: '3 Erkennungen bleiben im Klartext: Die Empfindlichkeit oder der Typfilter lässt sie aus (Person, E-Mail, Akte).',
    },
  ])('counts pending ones under the threshold and any of a switched-off type or label, never a confirmed one under the threshold ($language)', async ({ language, text }) => {
    await i18n.changeLanguage(language);
    renderWith(list, ['PERSON'], 0.7);
    expect(screen.getByTestId('excluded-findings').textContent).toBe(text);
    await i18n.changeLanguage('en');
  });

  it('says nothing when every finding that is not rejected is replaced', () => {
    renderWith(list.slice(0, 1), ['PERSON'], 0.7);
    expect(screen.queryByTestId('excluded-findings')).toBeNull();
  });
});
