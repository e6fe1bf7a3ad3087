import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ALL_PII_TYPES } from '../detection/piiTypes';
import '../i18n/i18n';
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
