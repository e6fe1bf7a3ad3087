// A page with a control that opens a dialog by its state, as the settings
// sections open theirs, for tests of where the keyboard focus goes.
import { fireEvent, screen } from '@testing-library/react';
import { useState, type ReactNode } from 'react';

export type DialogUnderTest = (props: { open: boolean; onOpenChange: (open: boolean) => void }) => ReactNode;

/** A control before the opener, the opener, and the dialog it opens. */
export function OpenerPage({ Dialog }: { Dialog: DialogUnderTest }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button">Elsewhere</button>
      <button type="button" onClick={() => setOpen(true)}>
        Opener
      </button>
      <Dialog open={open} onOpenChange={setOpen} />
    </>
  );
}

/** Focuses the opener, opens the dialog with it and answers the opener. */
export async function openFromOpener(): Promise<HTMLElement> {
  const opener = screen.getByRole('button', { name: 'Opener' });
  opener.focus();
  fireEvent.click(opener);
  await screen.findByRole('dialog');
  return opener;
}

export const pressEscape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
