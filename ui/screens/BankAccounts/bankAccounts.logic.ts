// The bank books' pure rules: accounts and transactions as the screen shows them, the cards and the
// search, the IBAN in groups and its check (form, the Romanian form, the mod 97 check digits), and the
// two forms' checks, change detection and bodies. Money is added up in whole bani.
import { foldText, parseAmount, pluralRo, round2, toNumber } from '../../core/format';

export interface RawAccount {
  id?: unknown;
  account_name?: unknown;
  account_type?: unknown;
  iban?: unknown;
  bank_name?: unknown;
  currency?: unknown;
  opening_balance?: unknown;
  current_balance?: unknown;
  is_active?: unknown;
  is_primary?: unknown;
  notes?: unknown;
}

export interface Account {
  id: string;
  name: string;
  type: string;
  iban: string;
  bank: string;
  currency: string;
  opening: number;
  balance: number;
  active: boolean;
  primary: boolean;
  notes: string | null;
  search: string;
}

export interface RawTransaction {
  id?: unknown;
  transaction_date?: unknown;
  type?: unknown;
  description?: unknown;
  amount?: unknown;
  balance_after?: unknown;
  document_number?: unknown;
  category?: unknown;
  reference?: unknown;
}

export interface Transaction {
  id: string;
  day: string;
  type: 'credit' | 'debit';
  description: string;
  credit: number;
  debit: number;
  balanceAfter: number;
  document: string | null;
  category: string | null;
  reference: string | null;
}

export const ACCOUNT_TYPES: readonly { value: string; label: string }[] = [
  { value: 'current', label: 'Cont curent' },
  { value: 'collector', label: 'Cont colector' },
  { value: 'savings', label: 'Cont economii' },
  { value: 'other', label: 'Alt cont' },
];

export const BANK_CATEGORIES: readonly { value: string; label: string }[] = [
  { value: 'intretinere', label: 'Întreținere' },
  { value: 'reparatii', label: 'Reparații' },
  { value: 'utilitati', label: 'Utilități' },
  { value: 'administrativ', label: 'Administrativ' },
  { value: 'fond_rulment', label: 'Fond rulment' },
  { value: 'fond_reparatii', label: 'Fond reparații' },
  { value: 'altele', label: 'Altele' },
];

const text = (v: unknown): string => (v == null ? '' : String(v));
const trimmedOrNull = (v: unknown): string | null => {
  const t = text(v).trim();
  return t === '' ? null : t;
};
const flag = (v: unknown): boolean => v === true || v === 1 || v === '1';
const bani = (lei: number): number => Math.round(round2(lei) * 100);

export function accountTypeLabel(value: unknown): string {
  const v = text(value);
  if (v === '') return 'Alt cont';
  return ACCOUNT_TYPES.find((t) => t.value === v)?.label ?? v.replace(/_/g, ' ');
}

export function bankCategoryLabel(value: string | null): string {
  if (value == null || value === '') return '—';
  return BANK_CATEGORIES.find((c) => c.value === value)?.label ?? value;
}

/** Without white space, a blank after every four characters. */
export function groupIban(iban: unknown): string {
  return text(iban).replace(/\s+/g, '').replace(/(.{4})(?=.)/g, '$1 ');
}

/** A list or an object with `data`; entries without `id` are dropped. */
export function toAccounts(answer: unknown): Account[] {
  const list = Array.isArray(answer) ? answer : (answer as { data?: unknown })?.data;
  if (!Array.isArray(list)) return [];
  return list
    .filter((a): a is RawAccount => a != null && typeof a === 'object' && (a as RawAccount).id != null)
    .map((a) => {
      const name = text(a.account_name).trim() || 'Cont bancar';
      const iban = text(a.iban);
      const bank = text(a.bank_name).trim();
      return {
        id: text(a.id),
        name,
        type: text(a.account_type).trim() || 'current',
        iban,
        bank,
        currency: text(a.currency).trim() || 'RON',
        opening: toNumber(a.opening_balance),
        balance: toNumber(a.current_balance),
        active: flag(a.is_active),
        primary: flag(a.is_primary),
        notes: trimmedOrNull(a.notes),
        search: foldText(`${name} ${bank} ${iban} ${iban.replace(/\s+/g, '')}`),
      };
    });
}

export function toTransactions(list: readonly RawTransaction[]): Transaction[] {
  return list
    .filter((t) => t != null && t.id != null)
    .map((t) => {
      const amount = toNumber(t.amount);
      const type = t.type === 'debit' ? 'debit' : 'credit';
      return {
        id: text(t.id),
        day: text(t.transaction_date).slice(0, 10),
        type,
        description: trimmedOrNull(t.description) ?? 'Tranzacție bancară',
        credit: type === 'credit' ? amount : 0,
        debit: type === 'debit' ? amount : 0,
        balanceAfter: toNumber(t.balance_after),
        document: trimmedOrNull(t.document_number),
        category: trimmedOrNull(t.category),
        reference: trimmedOrNull(t.reference),
      };
    });
}

export interface AccountCards {
  total: number;
  activeHint: string;
  count: number;
  opening: number;
}

export function accountCards(accounts: readonly Account[]): AccountCards {
  let total = 0;
  let opening = 0;
  let active = 0;
  for (const a of accounts) {
    total += bani(a.balance);
    opening += bani(a.opening);
    if (a.active) active += 1;
  }
  return {
    total: total / 100,
    activeHint: `${active} ${pluralRo(active, 'cont activ', 'conturi active', 'de conturi active')}`,
    count: accounts.length,
    opening: opening / 100,
  };
}

export function searchAccounts(accounts: readonly Account[], query: string): Account[] {
  const q = foldText(query.trim()).replace(/\s+/g, ' ');
  if (q === '') return [...accounts];
  return accounts.filter((a) => a.search.includes(q) || a.search.includes(q.replace(/\s+/g, '')));
}

export function accountsNoun(n: number): string {
  return pluralRo(n, 'cont', 'conturi', 'de conturi');
}

/** The remainder modulo 97 of a long digit string, one digit at a time. */
function mod97(digits: string): number {
  let rest = 0;
  for (const d of digits) rest = (rest * 10 + (d.charCodeAt(0) - 48)) % 97;
  return rest;
}

/** The IBAN check: null when the IBAN is right, else the message that names what is wrong. */
export function ibanProblem(typed: string): string | null {
  const iban = typed.replace(/\s+/g, '').toUpperCase();
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{11,30}$/.test(iban)) return 'IBAN-ul nu are forma corectă (ex. RO49 AAAA 1B31 0075 9384 0000).';
  if (iban.startsWith('RO')) {
    if (iban.length !== 24) return `IBAN-ul românesc are 24 de caractere; acesta are ${iban.length}.`;
    if (!/^RO\d{2}[A-Z]{4}[A-Z0-9]{16}$/.test(iban)) return 'IBAN-ul românesc are forma RO00 BANK 0000 0000 0000 0000 (codul băncii = 4 litere).';
  }
  const moved = iban.slice(4) + iban.slice(0, 4);
  const digits = moved.replace(/[A-Z]/g, (c) => String(c.charCodeAt(0) - 55));
  if (mod97(digits) !== 1) return 'Cifra de control a IBAN-ului este greșită — verifică dacă ai scris corect toate caracterele.';
  return null;
}

/** The message shown while typing: only once the IBAN has at least 15 characters. */
export function liveIbanMessage(typed: string): string | null {
  return typed.replace(/\s+/g, '').length >= 15 ? ibanProblem(typed) : null;
}

export interface AccountForm {
  name: string;
  type: string;
  currency: string;
  iban: string;
  bank: string;
  opening: string;
  notes: string;
}

export const EMPTY_ACCOUNT: AccountForm = { name: '', type: 'current', currency: 'RON', iban: '', bank: '', opening: '', notes: '' };

export function accountFormChanged(form: AccountForm): boolean {
  return (Object.keys(EMPTY_ACCOUNT) as (keyof AccountForm)[]).some((k) => form[k] !== EMPTY_ACCOUNT[k]);
}

export type AccountField = 'name' | 'iban' | 'bank' | 'opening';

/** The first failing check, in the order the form reads them. */
export function accountFormError(form: AccountForm): { field: AccountField; message: string } | null {
  if (form.name.trim() === '') return { field: 'name', message: 'Scrie numele contului.' };
  if (form.iban.trim() === '') return { field: 'iban', message: 'Scrie IBAN-ul.' };
  const iban = ibanProblem(form.iban);
  if (iban) return { field: 'iban', message: iban };
  if (form.bank.trim() === '') return { field: 'bank', message: 'Scrie banca.' };
  if (form.opening.trim() !== '' && parseAmount(form.opening) === null) return { field: 'opening', message: 'Soldul inițial nu este un număr valid.' };
  return null;
}

/** The IBAN goes without blanks, so a statement's IBAN finds the account. */
export function accountBody(form: AccountForm): Record<string, unknown> {
  const notes = form.notes.trim();
  return {
    account_name: form.name.trim(),
    account_type: form.type,
    iban: form.iban.replace(/\s+/g, '').toUpperCase(),
    bank_name: form.bank.trim(),
    currency: form.currency.trim().toUpperCase() || 'RON',
    opening_balance: form.opening.trim() === '' ? 0 : parseAmount(form.opening),
    notes: notes === '' ? null : notes,
  };
}

export interface TransactionForm {
  date: string;
  type: 'credit' | 'debit';
  description: string;
  amount: string;
  document: string;
  reference: string;
  category: string;
}

export function emptyTransaction(today: string): TransactionForm {
  return { date: today, type: 'credit', description: '', amount: '', document: '', reference: '', category: '' };
}

export function transactionFormChanged(form: TransactionForm): boolean {
  return form.description.trim() !== '' || form.amount.trim() !== '';
}

export type TransactionField = 'date' | 'description' | 'amount';

export function transactionFormError(form: TransactionForm): { field: TransactionField; message: string } | null {
  if (form.date === '') return { field: 'date', message: 'Alege data tranzacției.' };
  if (form.description.trim() === '') return { field: 'description', message: 'Scrie descrierea.' };
  const amount = parseAmount(form.amount);
  if (amount === null || bani(amount) < 1) return { field: 'amount', message: 'Suma trebuie să fie un număr mai mare decât zero.' };
  return null;
}

export function transactionBody(form: TransactionForm): Record<string, unknown> {
  const orNull = (v: string) => (v.trim() === '' ? null : v.trim());
  return {
    transaction_date: form.date,
    type: form.type,
    description: form.description.trim(),
    amount: parseAmount(form.amount),
    category: form.category === '' ? null : form.category,
    document_number: orNull(form.document),
    reference: orNull(form.reference),
    notes: null,
  };
}
