// What the custom payment list remembers on this computer, per association: the current options, the
// named templates and the scanned signatures. Reads never fail (unreadable data gives the defaults);
// writes report whether the browser kept them.
import type { BillsDataset } from './billsDataset';
import { SIGN_ROLES, defaultOptions, mergeOptions, type BillsPdfOptions, type SignRole } from './billsPdf.options';

export const storedOptionsKey = (association: string) => `domusvera.billpdf.v1.${association}`;
export const templatesKey = (association: string) => `domusvera.billpdf.templates.v1.${association}`;
export const signaturesKey = (association: string) => `domusvera.signatures.v1.${association}`;

type Month = Pick<BillsDataset, 'categories'>;
type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => v !== null && typeof v === 'object' && !Array.isArray(v);

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function readJson(key: string): unknown {
  try {
    const text = storage()?.getItem(key);
    return text ? (JSON.parse(text) as unknown) : null;
  } catch {
    return null;
  }
}

function writeJson(key: string, value: unknown): boolean {
  const s = storage();
  if (!s) return false;
  try {
    s.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

function remove(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Nothing to keep: a key that cannot be removed is read over the defaults next time.
  }
}

export function readStoredOptions(association: string, dataset: Month): BillsPdfOptions {
  return mergeOptions(readJson(storedOptionsKey(association)), dataset);
}

export function writeStoredOptions(association: string, options: BillsPdfOptions): boolean {
  return writeJson(storedOptionsKey(association), options);
}

export function resetStoredOptions(association: string, dataset: Month): BillsPdfOptions {
  remove(storedOptionsKey(association));
  return defaultOptions(dataset);
}

const collator = new Intl.Collator('ro');

export function readTemplates(association: string): Record<string, unknown> {
  const stored = readJson(templatesKey(association));
  return isObj(stored) ? stored : {};
}

export function templateNames(templates: Record<string, unknown>): string[] {
  return Object.keys(templates).sort((a, b) => collator.compare(a, b));
}

/** Saves under the trimmed name, replacing a template of the same name; false when the browser refused. */
export function saveTemplate(association: string, name: string, options: BillsPdfOptions): boolean {
  return writeJson(templatesKey(association), { ...readTemplates(association), [name.trim()]: options });
}

/** Deletes one template; the last one takes the whole stored object with it. */
export function deleteTemplate(association: string, name: string): Record<string, unknown> {
  const templates = { ...readTemplates(association) };
  delete templates[name];
  if (Object.keys(templates).length === 0) remove(templatesKey(association));
  else writeJson(templatesKey(association), templates);
  return templates;
}

export type Signatures = Partial<Record<SignRole, string>>;

export function loadSignatures(association: string): Signatures {
  const stored = readJson(signaturesKey(association));
  const out: Signatures = {};
  if (!isObj(stored)) return out;
  for (const role of SIGN_ROLES) {
    const v = stored[role];
    if (typeof v === 'string' && v !== '') out[role] = v;
  }
  return out;
}

/** Stores (or, with none, removes) one role's signature; false when the browser could not keep it. */
export function saveSignature(association: string, role: SignRole, dataUrl: string | null): boolean {
  const next = { ...loadSignatures(association) };
  if (dataUrl) next[role] = dataUrl;
  else delete next[role];
  return writeJson(signaturesKey(association), next);
}

/** "liste_plata_{year}_{month}[_draft].pdf", the month without a leading zero. */
export function customFileName(year: number, month: number, draft: boolean): string {
  return `liste_plata_${year}_${month}${draft ? '_draft' : ''}.pdf`;
}
