import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { ConfirmDialog, Dialog } from './Dialog';

afterEach(cleanup);

function Harness({ onConfirm = () => undefined }: { onConfirm?: () => void }) {
  const [open, setOpen] = useState(false);
  const [confirm, setConfirm] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>Deschide</button>
      <Dialog open={open} onClose={() => setOpen(false)} title="Apartament">
        <input aria-label="Număr" />
        <button onClick={() => setConfirm(true)}>Șterge</button>
      </Dialog>
      <ConfirmDialog open={confirm} title="Ștergi apartamentul?" tone="danger" onConfirm={onConfirm} onClose={() => setConfirm(false)} />
    </>
  );
}

describe('Dialog', () => {
  it('moves focus inside, cycles Tab, closes the newest overlay on Escape and gives the focus back', () => {
    render(<Harness />);
    const opener = screen.getByText('Deschide');
    opener.focus();
    fireEvent.click(opener);
    const input = screen.getByLabelText('Număr');
    expect(document.activeElement).toBe(input);

    // Tab from the last focusable element wraps to the first (the close button); Shift+Tab back.
    const remove = screen.getByText('Șterge');
    remove.focus();
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(document.activeElement).toBe(screen.getByLabelText('Închide'));
    fireEvent.keyDown(document, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(remove);

    fireEvent.click(remove);
    expect(screen.getByRole('alertdialog', { name: 'Ștergi apartamentul?' })).toBeTruthy();
    expect(screen.getByText('Renunță')).toBeTruthy();
    expect(screen.getByText('Confirmă')).toBeTruthy();

    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByText('Ștergi apartamentul?')).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Apartament' })).toBeTruthy();
    expect(document.activeElement).toBe(remove);

    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('keeps a busy confirmation open and its cancel button disabled', () => {
    const onClose = vi.fn();
    render(<ConfirmDialog open busy title="Generez listele?" onConfirm={() => undefined} onClose={onClose} />);
    expect((screen.getByText('Renunță') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});
