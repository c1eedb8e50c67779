import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { UpdateNotice } from './UpdateNotice';
import { Updater, type ProgressEvent } from './updater';

function updaterWith(required: boolean) {
  let progress: (e: ProgressEvent) => void = () => undefined;
  const updater = new Updater({
    now: () => Date.now(),
    online: () => true,
    check: async () => ({ id: 1, version: '1.1.0', body: 'Reparații', rawJson: { required } }),
    downloadAndInstall: (_id, onProgress) => {
      progress = onProgress;
      return new Promise(() => undefined);
    },
    restart: vi.fn(async () => undefined),
    storage: { get: () => null, set: () => undefined },
    log: () => undefined,
  });
  return { updater, progress: (e: ProgressEvent) => act(() => progress(e)) };
}

describe('update notice', () => {
  it('shows the optional update, its notes and the download with an unknown size', async () => {
    const { updater, progress } = updaterWith(false);
    await act(() => updater.check());
    render(<UpdateNotice updater={updater} />);
    expect(screen.getByRole('region', { name: 'Actualizare aplicație' }).textContent).toContain('Versiune nouă disponibilă: 1.1.0');
    await userEvent.click(screen.getByRole('button', { name: 'Ce e nou' }));
    expect(screen.getByText('Reparații')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Instalează și repornește' }));
    progress({ event: 'Started', data: { contentLength: null } });
    expect(screen.getByRole('region').textContent).toContain('Se descarcă versiunea 1.1.0 — …');
    expect((screen.getByRole('progressbar').firstChild as HTMLElement).style.width).toBe('8%');
  });

  it('blocks the window for a required update and shows the percentage', async () => {
    const { updater, progress } = updaterWith(true);
    await act(() => updater.check());
    render(<UpdateNotice updater={updater} />);
    const dialog = screen.getByRole('alertdialog');
    expect(dialog.textContent).toContain('Actualizare obligatorie');
    expect(screen.queryByRole('button', { name: 'Mai târziu' })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Instalează și repornește' }));
    progress({ event: 'Started', data: { contentLength: 1000 } });
    progress({ event: 'Progress', data: { chunkLength: 400 } });
    expect(dialog.textContent).toContain('Se descarcă — 40%');
  });
});
