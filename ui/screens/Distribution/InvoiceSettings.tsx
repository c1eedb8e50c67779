// "Setările facturii": the invoice's column and its method, area, exclusions,
// units, hold and months, edited on a working copy; only what differs is sent.
import { useEffect, useState } from 'react';
import { monthName } from '../../core/format';
import { Button, Checkbox, ConfirmDialog, DateField, Field, InlineError, Input, Select, Skeleton, toast } from '../../core/toolkit';
import { COLUMN_METHODS, methodLabel, type MethodCode } from '../_distribution-shared/methods';
import { callErrorText, changeColumnMethod, fetchInvoice, saveInvoiceSettings } from './distribution.data';
import { settingsChanges, settingsCheck, settingsFrom, type Item, type Settings, type StoredInvoice } from './distribution.logic';
import { MultiPicker } from './MultiPicker';
import { exclusionChoices, type Refs } from './refs';

interface Props {
  item: Item;
  refs: Refs;
  year: number;
  month: number;
  monthItems: Item[];
  onSaved: () => void;
  onColumnsChanged: () => void;
}

export function InvoiceSettings({ item, refs, year, month, monthItems, onSaved, onColumnsChanged }: Props) {
  const [shown, setShown] = useState(false);
  const [stored, setStored] = useState<StoredInvoice | null>(null);
  const [copy, setCopy] = useState<Settings | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [method, setMethod] = useState<string>('');
  const [askMethod, setAskMethod] = useState(false);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (!shown) return undefined;
    const ctrl = new AbortController();
    setLoadError(null);
    fetchInvoice(item.id, ctrl.signal).then(
      (inv) => {
        if (ctrl.signal.aborted) return;
        setStored(inv);
        setCopy(settingsFrom(inv, year, month));
      },
      (e) => !ctrl.signal.aborted && setLoadError(callErrorText(e)),
    );
    return () => ctrl.abort();
  }, [shown, item.id, year, month, attempt]);

  const column = refs.columns.find((c) => c.id === (copy?.categoryId ?? item.categoryId));
  useEffect(() => setMethod(column?.method ?? ''), [column?.id, column?.method]);

  if (!shown) {
    return (
      <section className="ds-settings">
        <div className="ds-settings__head">
          <h3 className="ds-h">Setările facturii</h3>
          <Button size="sm" variant="ghost" onClick={() => setShown(true)}>Arată</Button>
        </div>
        <p className="ds-dim">Coloana și metoda ei, aria și excluderile, întinderea pe mai multe luni, reținerea.</p>
      </section>
    );
  }
  const set = (patch: Partial<Settings>) => setCopy((c) => (c ? { ...c, ...patch } : c));
  const check = copy ? settingsCheck(copy) : null;
  const changes = stored && copy && !check ? settingsChanges(stored, copy, year, month) : {};
  const changed = Object.keys(changes).length > 0;
  const sameColumn = monthItems.filter((i) => i.categoryId === column?.id && i.mode === 'category').length;

  const save = async () => {
    if (!changed || busy) return;
    setBusy(true);
    setSaveError(null);
    try {
      await saveInvoiceSettings(item.id, changes);
      toast.ok('Setările facturii au fost salvate');
      setAttempt((a) => a + 1);
      onSaved();
    } catch (e) {
      setSaveError(callErrorText(e));
    } finally {
      setBusy(false);
    }
  };
  const changeMethod = async () => {
    if (!column || busy) return;
    setBusy(true);
    try {
      await changeColumnMethod(column.id, method);
      toast.ok(`Metoda coloanei „${column.name}” a fost schimbată`, methodLabel(method, 'distribution'));
      setAskMethod(false);
      onColumnsChanged();
    } catch (e) {
      toast.error(e);
    } finally {
      setBusy(false);
    }
  };

  const methodOptions = [...COLUMN_METHODS, ...(column && !(COLUMN_METHODS as readonly string[]).includes(column.method) ? [column.method] : [])].map((m) => ({ value: m, label: methodLabel(m, 'distribution') }));
  return (
    <section className="ds-settings">
      <div className="ds-settings__head">
        <h3 className="ds-h">Setările facturii</h3>
        <Button size="sm" variant="ghost" onClick={() => setShown(false)}>Ascunde</Button>
      </div>
      {loadError ? (
        <InlineError>{loadError}</InlineError>
      ) : !copy ? (
        <Skeleton height={80} />
      ) : (
        <div className="ds-settings__form">
          <Field label="Coloana facturii" hint="Coloana în care intră factura când n-are linii proprii.">
            <Select value={copy.categoryId} options={refs.columns.filter((c) => c.active || c.id === copy.categoryId).map((c) => ({ value: c.id, label: c.name }))} onChange={(v) => set({ categoryId: v })} />
          </Field>
          {column && (
            <Field label={`Metoda coloanei „${column.name}”`} hint="Metoda e a coloanei, nu a facturii: se aplică tuturor cheltuielilor de pe ea.">
              <div className="ds-editor__row">
                <Select value={method} options={methodOptions} onChange={setMethod} />
                <Button size="sm" disabled={method === column.method || busy} onClick={() => setAskMethod(true)}>Schimbă metoda</Button>
              </div>
              {method !== column.method && (
                <p className="ds-warn">
                  Schimbarea afectează <strong>toate</strong> cheltuielile de pe coloana „{column.name}” care nu au linii proprii, în toate lunile, nu doar factura aceasta.
                </p>
              )}
            </Field>
          )}
          {item.mode === 'lines' && <p className="ds-dim">Factura are linii proprii: fiecare linie își are aria și metoda, iar aria și excluderile de mai jos nu se aplică pe ele.</p>}
          <Field label="Aria facturii (scări)" hint="Fără nicio scară bifată, factura se împarte pe toată asociația.">
            <div className="ds-checks">
              {(refs.staircases ?? []).map((s) => (
                <Checkbox key={s.id} label={s.label} checked={copy.staircaseIds.includes(s.id)} onChange={(on) => set({ staircaseIds: on ? [...copy.staircaseIds, s.id] : copy.staircaseIds.filter((x) => x !== s.id) })} />
              ))}
            </div>
          </Field>
          <Field label="Apartamente excluse" hint="Nu plătesc nimic din factura aceasta (branșate separat, debranșate…).">
            <MultiPicker apartments={exclusionChoices(refs.apartments, copy.staircaseIds, copy.excludedIds)} value={copy.excludedIds} onChange={(ids) => set({ excludedIds: ids })} />
          </Field>
          <Field label="Unități eligibile" hint="Numărul de unități pe care se împarte, dacă diferă de cel al apartamentelor.">
            <Input value={copy.eligibleUnits} placeholder="Automat" numeric onChange={(e) => set({ eligibleUnits: e.target.value })} />
          </Field>
          <Field label="Reținută până la" hint="Până atunci factura nu intră în liste.">
            <DateField value={copy.holdUntil} onChange={(v: string) => set({ holdUntil: v })} />
          </Field>
          <Field label="Pe câte luni" hint="1 = doar luna facturii.">
            <Input value={copy.months} numeric onChange={(e) => set({ months: e.target.value })} />
          </Field>
          {Number(copy.months) > 1 && (
            <div className="ds-editor__row">
              <Field label="Începe în">
                <Select value={copy.startMonth} options={Array.from({ length: 12 }, (_, i) => ({ value: String(i + 1), label: monthName(i + 1) }))} onChange={(v) => set({ startMonth: v })} />
              </Field>
              <Field label="Anul">
                <Select value={copy.startYear} options={[-2, -1, 0, 1, 2].map((d) => ({ value: String(year + d), label: String(year + d) }))} onChange={(v) => set({ startYear: v })} />
              </Field>
            </div>
          )}
          {check && <p className="ds-danger">{check}</p>}
          {saveError && <InlineError>{saveError}</InlineError>}
          <Button variant="primary" disabled={!changed || !!check || busy} onClick={save}>Salvează setările</Button>
        </div>
      )}
      <ConfirmDialog
        open={askMethod}
        title="Schimbi metoda coloanei?"
        message={column ? `Coloana „${column.name}” trece pe „${methodLabel(method, 'distribution')}”. Se schimbă pentru toate cheltuielile de pe ea care se repartizează pe metoda categoriei${sameColumn > 1 ? `, printre care ${sameColumn} din luna aceasta` : ''}.` : ''}
        confirmLabel="Schimbă metoda coloanei"
        busy={busy}
        onConfirm={() => void changeMethod()}
        onClose={() => setAskMethod(false)}
      />
    </section>
  );
}

export type { MethodCode };
