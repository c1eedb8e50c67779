// Bank accounts as the settings screen lists and edits them.
import { parseAmount } from '../../core/format/parse';
import { compactIban, ibanProblem } from '../_association-shared/fiscal';

export const ACCOUNT_TYPES = [
  { value: 'current', label: 'Cont curent' },
  { value: 'collector', label: 'Cont colector' },
  { value: 'savings', label: 'Cont economii' },
  { value: 'other', label: 'Alt cont' },
] as const;

export interface BankAccount {
  id: string;
  name: string;
  type: string;
  iban: string;
  bankName: string;
  currency: string;
  openingBalance: number;
  currentBalance: number;
  active: boolean;
  primary: boolean;
  notes: string;
}

type Raw = Record<string, unknown>;

function text(v: unknown): string {
  return v === null || v === undefined ? '' : String(v).trim();
}

function num(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : 0;
}

export function readAccount(raw: unknown): BankAccount | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Raw;
  const id = text(r.id);
  if (!id) return null;
  const type = text(r.account_type);
  return {
    id,
    name: text(r.account_name) || 'Cont bancar',
    type: ACCOUNT_TYPES.some((t) => t.value === type) ? type : 'current',
    iban: compactIban(text(r.iban)),
    bankName: text(r.bank_name),
    currency: text(r.currency) || 'RON',
    openingBalance: num(r.opening_balance),
    currentBalance: num(r.current_balance),
    active: r.is_active !== false,
    primary: r.is_primary === true,
    notes: text(r.notes),
  };
}

export function accountTypeLabel(type: string): string {
  return ACCOUNT_TYPES.find((t) => t.value === type)?.label ?? 'Alt cont';
}

export interface AccountDraft {
  name: string;
  type: string;
  iban: string;
  bankName: string;
  currency: string;
  openingBalance: string;
  notes: string;
  primary: boolean;
  active: boolean;
}

export function accountDraft(a: BankAccount | null): AccountDraft {
  if (!a) return { name: '', type: 'current', iban: '', bankName: '', currency: 'RON', openingBalance: '', notes: '', primary: false, active: true };
  return {
    name: a.name,
    type: a.type,
    iban: a.iban,
    bankName: a.bankName,
    currency: a.currency,
    openingBalance: a.openingBalance === 0 ? '' : String(a.openingBalance).replace('.', ','),
    notes: a.notes,
    primary: a.primary,
    active: a.active,
  };
}

export type AccountErrors = Partial<Record<'name' | 'iban' | 'bankName' | 'currency' | 'openingBalance', string>>;

export function accountErrors(d: AccountDraft): AccountErrors {
  const e: AccountErrors = {};
  if (d.name.trim() === '') e.name = 'Denumirea este obligatorie.';
  const iban = compactIban(d.iban);
  if (iban === '' || iban.length > 34 || /^[A-Z]{2}\d{2}[A-Z0-9]{11,30}$/.test(iban) === false) {
    e.iban = 'Scrie un IBAN valid ca formă, cel mult 34 de caractere.';
  } else {
    const problem = ibanProblem(iban);
    if (problem) e.iban = problem;
  }
  if (d.bankName.trim() === '') e.bankName = 'Banca este obligatorie.';
  if (d.currency.trim() !== '' && !/^[A-Za-z]{3}$/.test(d.currency.trim())) e.currency = 'Trei litere, ex.: RON.';
  if (d.openingBalance.trim() !== '' && parseAmount(d.openingBalance) === null) e.openingBalance = 'Scrie o sumă validă.';
  return e;
}

export function accountBody(d: AccountDraft, editing: boolean) {
  const body: Raw = {
    account_name: d.name.trim(),
    account_type: d.type,
    iban: compactIban(d.iban),
    bank_name: d.bankName.trim(),
    currency: d.currency.trim().toUpperCase() || 'RON',
    opening_balance: d.openingBalance.trim() === '' ? 0 : parseAmount(d.openingBalance),
    notes: d.notes.trim() || null,
  };
  if (editing) {
    body.is_primary = d.primary;
    body.is_active = d.active;
  }
  return body;
}
