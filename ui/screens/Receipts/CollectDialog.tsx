// "Încasează plată": the apartment picker, the split of the collection over the kinds of debt, the
// plan of receipts with their numbers, the checks, the large-amount confirmation, the issue call and
// the result view with each receipt's PDF.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { ApiError, errorMessage, searchApartmentOptions, type ApartmentOption } from '../../core/api';
import { formatMoney, round2, todayIso, toNumber } from '../../core/format';
import { openBytes, saveBytes } from '../../core/host';
import {
  Button,
  ConfirmDialog,
  DateField,
  Dialog,
  Field,
  InlineError,
  InlineNote,
  Input,
  MoneyField,
  Segmented,
  Select,
  toast,
} from '../../core/toolkit';
import { fetchDebtBreakdown, fetchNextNumbers, fetchReceiptPdf, issueReceipts, type DebtBreakdown } from './receipts.data';
import {
  BASE_CATEGORIES,
  allocate,
  allocationTotal,
  blocksIssue,
  categoryLabel,
  conflictingLines,
  countNotice,
  debtLine,
  entryOrder,
  fieldErrors,
  issueBody,
  issuedToast,
  lineNumbers,
  needsConfirmation,
  numberErrorsByLine,
  onlyRollingSeparated,
  pdfFileName,
  plan,
  present,
  resultDescription,
  submitLabel,
  summaryLine,
  thresholdOf,
  TOTAL_FIELD,
  type FundType,
  type IssuedSummary,
  type Method,
  type RawReceipt,
} from './receipts.logic';

const PICKER_LIMIT = 40;
const METHODS = [
  { value: 'cash' as const, label: 'Numerar' },
  { value: 'bank_transfer' as const, label: 'Transfer bancar' },
  { value: 'card' as const, label: 'Card' },
];

interface Props {
  open: boolean;
  options: readonly ApartmentOption[];
  funds: readonly FundType[];
  onClose: () => void;
  onIssued: () => void;
}

interface Result {
  receipts: RawReceipt[];
  summary: IssuedSummary | null;
  planned: number;
}

export function CollectDialog({ open, options, funds, onClose, onIssued }: Props) {
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState(0);
  const [apartment, setApartment] = useState<ApartmentOption | null>(null);
  const [payer, setPayer] = useState('');
  const [allocation, setAllocation] = useState<Map<string, number>>(new Map());
  const [debts, setDebts] = useState<Map<string, number>>(new Map());
  const [breakdown, setBreakdown] = useState<DebtBreakdown | null>(null);
  const [debtLoading, setDebtLoading] = useState(false);
  const [extra, setExtra] = useState<string[]>([]);
  const [method, setMethod] = useState<Method>('cash');
  const [date, setDate] = useState(todayIso());
  const [typed, setTyped] = useState<Record<string, string>>({});
  const [description, setDescription] = useState('Plată întreținere');
  const [tried, setTried] = useState(false);
  const [unreadable, setUnreadable] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [numberErrors, setNumberErrors] = useState<Map<number, string>>(new Map());
  const [confirming, setConfirming] = useState(false);
  const [result, setResult] = useState<Result | null>(null);
  const [proposals, setProposals] = useState<string[]>([]);
  const [round, setRound] = useState(0);
  const [pdfBusy, setPdfBusy] = useState<string | null>(null);
  const debtCtrl = useRef<AbortController | null>(null);

  // Fresh number proposals each time the dialog opens and after "Încasează altă plată".
  useEffect(() => {
    if (!open) return undefined;
    const ctrl = new AbortController();
    setProposals([]);
    fetchNextNumbers(ctrl.signal).then((n) => { if (!ctrl.signal.aborted) setProposals(n); }, () => undefined);
    return () => ctrl.abort();
  }, [open, round]);

  const reset = () => {
    debtCtrl.current?.abort();
    setQuery(''); setHighlight(0); setApartment(null); setPayer(''); setAllocation(new Map()); setDebts(new Map());
    setBreakdown(null); setDebtLoading(false); setExtra([]); setMethod('cash'); setDate(todayIso()); setTyped({});
    setDescription('Plată întreținere'); setTried(false); setUnreadable(new Set()); setFailure(null); setNumberErrors(new Map()); setConfirming(false); setResult(null);
  };

  const matches = useMemo(() => searchApartmentOptions(options, query).slice(0, PICKER_LIMIT), [options, query]);
  const balanceOf = (o: ApartmentOption) => toNumber(o.record.balance);

  const pick = (o: ApartmentOption) => {
    setApartment(o);
    if (o.owner) setPayer(o.owner);
    setDebts(new Map());
    setBreakdown(null);
    const balance = balanceOf(o);
    setAllocation(balance > 0.005 ? new Map([['intretinere', round2(balance)]]) : new Map());
    debtCtrl.current?.abort();
    const ctrl = new AbortController();
    debtCtrl.current = ctrl;
    setDebtLoading(true);
    fetchDebtBreakdown(o.id, ctrl.signal).then(
      (b) => {
        if (ctrl.signal.aborted) return;
        setBreakdown(b);
        setDebtLoading(false);
        const owed = new Map<string, number>();
        for (const c of BASE_CATEGORIES) {
          const v = round2(toNumber(b[c]));
          if (present(v)) owed.set(c, v);
        }
        setDebts(owed);
        if (owed.size > 0) setAllocation(new Map(owed));
      },
      () => { if (!ctrl.signal.aborted) setDebtLoading(false); },
    );
  };

  const onPickerKey = (e: KeyboardEvent) => {
    if (matches.length === 0) return;
    if (e.key === 'ArrowDown') { e.preventDefault(); setHighlight((h) => (h + 1) % matches.length); }
    if (e.key === 'ArrowUp') { e.preventDefault(); setHighlight((h) => (h - 1 + matches.length) % matches.length); }
    if (e.key === 'Enter') { e.preventDefault(); pick(matches[Math.min(highlight, matches.length - 1)]); }
  };

  const total = allocationTotal(allocation);
  const entries = entryOrder(allocation);
  const lines = plan(entries, proposals.length, funds);
  const numbers = lineNumbers(lines, typed, proposals);
  const conflicts = conflictingLines(numbers);
  const values = { apartmentId: apartment?.id ?? null, payer, date, description, method };
  // An unreadable amount is shown at once, under its own field; the other checks wait for a first try.
  const checks = fieldErrors(values, total, unreadable);
  const errors = tried ? checks : { total: unreadable.has(TOTAL_FIELD) ? checks.total : undefined, categories: checks.categories };
  const markUnreadable = (key: string, bad: boolean) =>
    setUnreadable((u) => {
      if (u.has(key) === bad) return u;
      const next = new Set(u);
      if (bad) next.add(key);
      else next.delete(key);
      return next;
    });
  const fundRows = funds.filter((f) => extra.includes(`fond_${f.key}`) || present(allocation.get(`fond_${f.key}`)));
  const addable = funds.filter((f) => !fundRows.includes(f));
  const categories = [...BASE_CATEGORIES, ...fundRows.map((f) => `fond_${f.key}`), 'alte'];

  const setCategory = (category: string, value: number | null) => {
    setAllocation((a) => {
      const next = new Map(a);
      if (value == null || !(value > 0)) next.delete(category);
      else next.set(category, round2(value));
      return next;
    });
  };

  const submit = async (pastThreshold = false) => {
    if (busy || result) return;
    setTried(true);
    if (blocksIssue(fieldErrors(values, total, unreadable))) return;
    if (conflicts.size > 0) { setFailure('Chitanțele trebuie să aibă numere diferite.'); return; }
    if (!pastThreshold && needsConfirmation(total, breakdown?.confirm_above)) { setConfirming(true); return; }
    setConfirming(false);
    setFailure(null);
    setNumberErrors(new Map());
    setBusy(true);
    try {
      const answer = await issueReceipts(issueBody(values, entries, lines, numbers));
      const t = issuedToast(answer.receipts, total, payer);
      toast.ok(t.title, t.detail);
      setResult({ receipts: answer.receipts, summary: answer.summary, planned: lines.length });
      onIssued();
    } catch (err) {
      setFailure(errorMessage(err) || 'Chitanța nu a putut fi emisă.');
      // A number the service refuses (already used, repeated) is shown under its own line.
      if (err instanceof ApiError) setNumberErrors(numberErrorsByLine(lines, (err.body as { errors?: unknown } | null)?.errors));
    } finally {
      setBusy(false);
    }
  };

  const pdf = async (r: RawReceipt, mode: 'save' | 'open') => {
    const id = String(r.id ?? '');
    const name = pdfFileName(String(r.receipt_number ?? id));
    setPdfBusy(`${mode}:${id}`);
    try {
      const bytes = await fetchReceiptPdf(id);
      if (mode === 'save') {
        const saved = await saveBytes(bytes, name);
        if (saved !== 'cancelled') toast.ok('PDF salvat', name);
      } else {
        await openBytes(bytes, name);
      }
    } catch (err) {
      toast.error(err, mode === 'save' ? 'Nu am putut descărca chitanța' : 'Nu am putut deschide chitanța');
    } finally {
      setPdfBusy(null);
    }
  };

  const close = () => { if (busy) return; reset(); onClose(); };
  const threshold = thresholdOf(breakdown?.confirm_above);
  const debtTotal = breakdown ? toNumber(breakdown.total) : apartment ? balanceOf(apartment) : 0;

  if (result) {
    const several = result.receipts.length > 1;
    const notice = countNotice(result.receipts.length, result.planned);
    return (
      <Dialog
        open={open}
        onClose={close}
        title={several ? 'Chitanțele au fost emise' : 'Chitanța a fost emisă'}
        width={560}
        footer={<>
          <Button onClick={() => { reset(); setRound((n) => n + 1); }}>Încasează altă plată</Button>
          <Button variant="primary" onClick={close}>Gata</Button>
        </>}
      >
        <ul className="rc-result">
          {result.receipts.map((r) => (
            <li key={String(r.id)} className="rc-result__row">
              <span className="rc-result__number">Nr. {String(r.receipt_number ?? '')}</span>
              <span className="rc-result__what">{resultDescription(r, funds)}</span>
              <span className="rc-result__amount">{formatMoney(r.amount)} lei</span>
              <span className="rc-result__actions">
                <Button size="sm" loading={pdfBusy === `save:${String(r.id)}`} onClick={() => void pdf(r, 'save')}>Descarcă PDF</Button>
                <Button size="sm" variant="ghost" loading={pdfBusy === `open:${String(r.id)}`} onClick={() => void pdf(r, 'open')}>Deschide</Button>
              </span>
            </li>
          ))}
        </ul>
        <p className="rc-result__summary">{summaryLine(result.summary)}</p>
        {notice && <InlineNote tone="warn">{notice}</InlineNote>}
      </Dialog>
    );
  }

  return (
    <>
      <Dialog
        open={open}
        onClose={close}
        title="Încasează plată"
        subtitle="Alege apartamentul, scrie suma și emite chitanța."
        width={620}
        onSubmit={() => void submit()}
        footer={<>
          <Button variant="ghost" onClick={close} disabled={busy}>Renunță</Button>
          <Button variant="primary" type="submit" loading={busy} disabled={busy}>{submitLabel(lines.length)}</Button>
        </>}
      >
        {failure && <InlineError>{failure}</InlineError>}
        <div className="rc-form">
          <Field label="Apartament" className="rc-form__wide">
            {apartment ? (
              <div className="rc-picked">
                <div>
                  <strong>{apartment.label}</strong> <span className="rc-dim">{apartment.owner ?? 'fără proprietar'}</span>
                  <div className="rc-picked__debt">{debtLoading ? 'se verifică datoria…' : debtLine(debtTotal, debts)}</div>
                </div>
                <Button size="sm" variant="ghost" onClick={() => { setApartment(null); setQuery(''); }}>Schimbă</Button>
              </div>
            ) : (
              <div className="rc-picker">
                <Input
                  value={query}
                  placeholder="Caută număr sau proprietar…"
                  aria-label="Caută apartamentul"
                  onChange={(e) => { setQuery(e.target.value); setHighlight(0); }}
                  onKeyDown={onPickerKey}
                  autoFocus
                />
                {matches.length === 0 ? (
                  <p className="rc-dim rc-picker__none">{`Niciun apartament nu se potrivește cu „${query}".`}</p>
                ) : (
                  <ul className="rc-picker__list" role="listbox" aria-label="Apartamente">
                    {matches.map((o, i) => (
                      <li
                        key={o.id}
                        role="option"
                        aria-selected={i === highlight}
                        className={i === highlight ? 'rc-picker__item rc-picker__item--on' : 'rc-picker__item'}
                        onMouseDown={(e) => { e.preventDefault(); pick(o); }}
                        onMouseEnter={() => setHighlight(i)}
                      >
                        <span>{o.label}</span>
                        <span className="rc-dim">{o.owner ?? 'fără proprietar'}</span>
                        <span className={balanceOf(o) > 0.005 ? 'rc-danger' : 'rc-dim'}>{balanceOf(o) > 0.005 ? `${formatMoney(balanceOf(o))} lei` : '—'}</span>
                      </li>
                    ))}
                  </ul>
                )}
              </div>
            )}
          </Field>
          <Field label="Plătitor" error={errors.payer}>
            <Input value={payer} maxLength={255} onChange={(e) => setPayer(e.target.value)} />
          </Field>
          <Field label="Total încasat" hint="Scrie o sumă și se repartizează singură" error={errors.total}>
            <MoneyField
              value={total > 0 ? total : null}
              onChange={(v) => setAllocation(allocate(v, debts))}
              onValidityChange={(bad) => markUnreadable(TOTAL_FIELD, bad)}
              aria-label="Total încasat"
            />
          </Field>
          <fieldset className="rc-form__wide rc-what">
            <legend>Ce încasezi</legend>
            {categories.map((c) => (
              <div key={c} className="rc-what__row">
                <span className="rc-what__label">
                  {categoryLabel(c, funds)}
                  {present(debts.get(c)) && <small className="rc-dim">datorat {formatMoney(debts.get(c))}</small>}
                </span>
                <MoneyField
                  value={allocation.get(c) ?? null}
                  onChange={(v) => setCategory(c, v)}
                  onValidityChange={(bad) => markUnreadable(c, bad)}
                  aria-label={categoryLabel(c, funds)}
                  width={150}
                />
                {errors.categories?.[c] && <span className="rc-danger rc-what__error" role="alert">{errors.categories[c]}</span>}
              </div>
            ))}
            {addable.length > 0 && (
              <Select
                aria-label="Adaugă un fond"
                value=""
                placeholder="+ Alt fond…"
                options={addable.map((f) => ({ value: `fond_${f.key}`, label: f.name }))}
                onChange={(v) => v && setExtra((x) => [...x, v])}
                width={200}
              />
            )}
          </fieldset>
          {lines.length > 1 && (
            <div className="rc-form__wide rc-plan" role="group" aria-label="Chitanțele emise">
              <strong>{`Se emit ${lines.length} chitanțe`}</strong>
              {lines.map((l, i) => (
                <div key={l.key} className="rc-plan__row">
                  <Input
                    value={numbers[i]}
                    maxLength={30}
                    placeholder="se alocă automat"
                    aria-label={`Număr chitanță ${l.label}`}
                    invalid={conflicts.has(i) || numberErrors.has(i)}
                    onChange={(e) => setTyped((t) => ({ ...t, [l.key]: e.target.value }))}
                    width={150}
                  />
                  <span>{l.label}</span>
                  <span className="rc-plan__amount">{formatMoney(l.amount)} lei</span>
                  {numberErrors.get(i) && <span className="rc-danger rc-plan__error">{numberErrors.get(i)}</span>}
                </div>
              ))}
              <p className="rc-dim">
                Fondurile se emit pe chitanță separată (art. 72 alin. 4 din Legea 196/2018).
                {onlyRollingSeparated(entries, proposals.length) ? ' Serverul acesta separă doar fondul de rulment: celelalte fonduri rămân pe chitanța principală.' : ''}
              </p>
            </div>
          )}
          <Field label="Metodă de plată" className="rc-form__wide">
            <Segmented options={METHODS} value={method} onChange={setMethod} ariaLabel="Metodă de plată" />
          </Field>
          {method === 'cash' && <p className="rc-form__wide rc-dim">Fiind în numerar, chitanțele intră automat și în registrul de casă.</p>}
          <Field label="Data">
            <DateField value={date} onChange={setDate} />
          </Field>
          <Field label="Număr chitanță" hint={lines.length > 1 ? undefined : 'Propus de server'} error={lines.length > 1 ? undefined : numberErrors.get(0)}>
            {lines.length > 1 ? (
              <Input value="câte unul pe chitanță, mai sus" disabled readOnly />
            ) : (
              <Input
                value={numbers[0] ?? (typed.main ?? proposals[0] ?? '')}
                maxLength={30}
                placeholder="se alocă automat"
                invalid={conflicts.has(0)}
                onChange={(e) => setTyped((t) => ({ ...t, [lines[0]?.key ?? 'main']: e.target.value }))}
              />
            )}
          </Field>
          <Field label="Explicație" className="rc-form__wide" error={errors.description}>
            <Input value={description} maxLength={500} onChange={(e) => setDescription(e.target.value)} />
          </Field>
        </div>
      </Dialog>
      <ConfirmDialog
        open={confirming}
        title="Confirmă o sumă mare"
        tone="warn"
        confirmLabel="Emite chitanța"
        busy={busy}
        message={
          <p>
            Ești pe cale să încasezi <strong>{formatMoney(total)} lei</strong>, peste pragul de confirmare ({formatMoney(threshold)} lei).
            {breakdown ? ` Datoria apartamentului este ${formatMoney(breakdown.total)} lei.` : ''}
            {breakdown?.invariant_broken === true ? ' Atenție: facturile apartamentului au un report incoerent — verifică fișa înainte să emiți.' : ''}
          </p>
        }
        onConfirm={() => void submit(true)}
        onClose={() => setConfirming(false)}
      />
    </>
  );
}
