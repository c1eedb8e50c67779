import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultColumns, defaultOptions } from './billsPdf.options';
import {
  customFileName,
  deleteTemplate,
  loadSignatures,
  readStoredOptions,
  readTemplates,
  saveSignature,
  saveTemplate,
  signaturesKey,
  storedOptionsKey,
  templateNames,
  templatesKey,
  writeStoredOptions,
} from './customPdf.storage';

const month = { categories: ['Apă rece', 'Salubrizare'] };

describe('what the custom list keeps on this computer', () => {
  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it('keeps options per association and reads empty columns or broken text as the month defaults', () => {
    const options = { ...defaultOptions(month), orientation: 'portrait' as const };
    expect(writeStoredOptions('7', options)).toBe(true);
    expect(readStoredOptions('7', month).orientation).toBe('portrait');
    expect(readStoredOptions('8', month).orientation).toBe('landscape');
    localStorage.setItem(storedOptionsKey('7'), JSON.stringify({ columns: [] }));
    expect(readStoredOptions('7', month).columns).toEqual(defaultColumns(month));
    localStorage.setItem(storedOptionsKey('7'), '{not json');
    expect(readStoredOptions('7', month)).toEqual(defaultOptions(month));
  });

  it('lists templates in Romanian order, replaces one of the same name and drops the key with the last one', () => {
    const o = defaultOptions(month);
    saveTemplate('7', 'Ștampilă', o);
    saveTemplate('7', ' Avizier ', o);
    saveTemplate('7', 'Tabel', { ...o, zebra: false });
    saveTemplate('7', 'Tabel', o);
    expect(templateNames(readTemplates('7'))).toEqual(['Avizier', 'Ștampilă', 'Tabel']);
    deleteTemplate('7', 'Avizier');
    deleteTemplate('7', 'Tabel');
    expect(localStorage.getItem(templatesKey('7'))).not.toBeNull();
    deleteTemplate('7', 'Ștampilă');
    expect(localStorage.getItem(templatesKey('7'))).toBeNull();
  });

  it('keeps signatures by role, ignores empty ones, and reports a write the browser refused', () => {
    localStorage.setItem(signaturesKey('7'), JSON.stringify({ administrator: 'data:image/png;base64,AA==', censor: '', other: 'x' }));
    expect(loadSignatures('7')).toEqual({ administrator: 'data:image/png;base64,AA==' });
    expect(saveSignature('7', 'president', 'data:image/jpeg;base64,BB==')).toBe(true);
    expect(saveSignature('7', 'administrator', null)).toBe(true);
    expect(loadSignatures('7')).toEqual({ president: 'data:image/jpeg;base64,BB==' });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(saveSignature('7', 'censor', 'data:image/png;base64,CC==')).toBe(false);
    expect(loadSignatures('7')).toEqual({ president: 'data:image/jpeg;base64,BB==' });
  });

  it('names the file after the month and the variant', () => {
    expect(customFileName(2026, 3, true)).toBe('liste_plata_2026_3_draft.pdf');
    expect(customFileName(2026, 11, false)).toBe('liste_plata_2026_11.pdf');
  });
});
