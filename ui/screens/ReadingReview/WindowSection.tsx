// "Fereastră și reguli": when residents may send their indexes (one window for all meters or one per
// utility), the automatic acceptance of indexes a photo confirms, and the automatic reminders.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { errorMessage } from '../../core/api';
import { Button, Field, Input, Switch, toast } from '../../core/toolkit';
import { fetchWindow, saveWindow } from './readingReview.data';
import { windowBody, windowRowsValid, type WindowForm } from './readingReview.logic';
import { s, type Row } from './ReviewDialogs';

export function WindowSection() {
  const [data, setData] = useState<Row | null>(null);
  const [form, setForm] = useState<WindowForm | null>(null);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [busy, setBusy] = useState(false);
  const utilities = useMemo(() => (Array.isArray(data?.utilities) ? (data!.utilities as Row[]) : []), [data]);
  const rowsFor = useCallback((mode: string, periods: Row, d: Row) => {
    const day = (p: unknown, k: string, dflt: unknown) => s((p as Row | undefined)?.[k] ?? dflt);
    if (mode === 'per_type') return utilities.map((u) => ({ key: s(u.slug), label: s(u.name), start: day(periods[s(u.slug)] ?? periods.all, 'start_day', d.default_start_day ?? 1), end: day(periods[s(u.slug)] ?? periods.all, 'end_day', d.default_end_day ?? 31) }));
    return [{ key: 'all', label: 'Toate contoarele', start: day(periods.all, 'start_day', d.default_start_day ?? 1), end: day(periods.all, 'end_day', d.default_end_day ?? 31) }];
  }, [utilities]);
  const fill = (d: Row) => {
    setData(d);
    const portal = (d.portal ?? {}) as Row;
    const periods = (d.periods ?? {}) as Row;
    const mode = d.mode === 'per_type' ? 'per_type' : 'all';
    const us = Array.isArray(d.utilities) ? (d.utilities as Row[]) : [];
    const day = (p: unknown, k: string, dflt: unknown) => s((p as Row | undefined)?.[k] ?? dflt);
    const rows = mode === 'per_type'
      ? us.map((u) => ({ key: s(u.slug), label: s(u.name), start: day(periods[s(u.slug)] ?? periods.all, 'start_day', d.default_start_day ?? 1), end: day(periods[s(u.slug)] ?? periods.all, 'end_day', d.default_end_day ?? 31) }))
      : [{ key: 'all', label: 'Toate contoarele', start: day(periods.all, 'start_day', d.default_start_day ?? 1), end: day(periods.all, 'end_day', d.default_end_day ?? 31) }];
    setForm({ mode, rows, autoAccept: !!portal.auto_accept_within_tolerance, tolerance: s(portal.auto_accept_tolerance ?? 0).replace('.', ','), reminders: !!portal.reminders_enabled, reminderDays: s(portal.reminder_days_before_close ?? 2) });
  };
  useEffect(() => {
    const c = new AbortController();
    fetchWindow(c.signal).then(fill, (e) => { if (!c.signal.aborted) toast.error(e, 'Nu am putut încărca fereastra'); });
    return () => c.abort();
  }, []);
  if (!form || !data) return <div className="rr-section"><p className="rr-hint">Se încarcă…</p></div>;
  const win = (data.window ?? {}) as Row;
  const setRow = (key: string, field: 'start' | 'end', value: string) => setForm({ ...form, rows: form.rows.map((r) => (r.key === key ? { ...r, [field]: value } : r)) });
  const setMode = (mode: 'all' | 'per_type') => setForm({ ...form, mode, rows: rowsFor(mode, (data.periods ?? {}) as Row, data) });
  const save = async () => {
    const check = windowBody(form);
    if (!check.ok) { setErrors(check.errors); return; }
    setErrors({});
    setBusy(true);
    try {
      const answer = await saveWindow(check.body);
      toast.ok('Fereastra de transmitere a fost salvată');
      if (answer && typeof answer === 'object') fill(answer);
    } catch (e) {
      toast.error(e, errorMessage(e) || 'Nu am putut salva.');
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="rr-section rr-window">
      <h3>Când pot transmite locatarii indexul</h3>
      <p className="rr-hint">{data.configured ? s(win.message) : 'Fără fereastră, locatarii pot transmite oricând. De obicei se alege o săptămână pe lună (de exemplu 1–7); în afara ferestrei locatarii văd istoricul și data următoarei deschideri. Administratorul poate introduce oricând citiri.'}</p>
      <div className="rr-filters">
        <Button variant={form.mode === 'all' ? 'primary' : 'ghost'} onClick={() => setMode('all')}>Aceeași pentru toate</Button>
        <Button variant={form.mode === 'per_type' ? 'primary' : 'ghost'} onClick={() => setMode('per_type')}>Pe utilitate</Button>
        <span className="rr-grow" />
        <Button variant="ghost" onClick={() => setForm({ ...form, mode: 'all', rows: [{ key: 'all', label: 'Toate contoarele', start: '1', end: '7' }] })}>O săptămână (1–7)</Button>
        <Button variant="ghost" onClick={() => setForm({ ...form, mode: 'all', rows: [{ key: 'all', label: 'Toate contoarele', start: '25', end: '31' }] })}>Sfârșit de lună (25–31)</Button>
      </div>
      {form.rows.map((r) => (
        <div key={r.key} className="rr-window-row">
          <span className="rr-window-label">{r.label}</span>
          <Input aria-label={`${r.label}: ziua de început`} numeric width={64} value={r.start} invalid={!!errors[`${r.key}.start`] || (r.start !== '' && !windowRowsValid([{ ...r, end: '1' }]))} onChange={(e) => setRow(r.key, 'start', e.target.value)} />
          <span>→</span>
          <Input aria-label={`${r.label}: ziua de sfârșit`} numeric width={64} value={r.end} invalid={!!errors[`${r.key}.end`] || (r.end !== '' && !windowRowsValid([{ ...r, start: '1' }]))} onChange={(e) => setRow(r.key, 'end', e.target.value)} />
          <span>ale lunii</span>
        </div>
      ))}
      <p className="rr-hint">Fereastra de acum: {win.open ? `deschisă până pe ${s(win.closes_on).split('-').reverse().join('.')}` : `închisă; se deschide pe ${s(win.next_open_date).split('-').reverse().join('.')}`}.</p>
      <h3>Acceptare automată</h3>
      <Switch checked={form.autoAccept} onChange={(v) => setForm({ ...form, autoAccept: v })} label="Acceptă automat citirile care trec toate regulile" />
      {form.autoAccept && <Field label="Toleranța dintre index și poză (unități)" hint="0 = trebuie să fie identice." error={errors.tolerance}><Input numeric width={120} value={form.tolerance} onChange={(e) => setForm({ ...form, tolerance: e.target.value })} /></Field>}
      <h3>Mementouri</h3>
      <Switch checked={form.reminders} onChange={(v) => setForm({ ...form, reminders: v })} label="Trimite automat mementouri" />
      {form.reminders && <Field label="Zile înainte de închidere" error={errors.reminderDays}><Input numeric width={120} value={form.reminderDays} onChange={(e) => setForm({ ...form, reminderDays: e.target.value })} /></Field>}
      <div><Button disabled={busy || !windowRowsValid(form.rows)} onClick={() => void save()}>Salvează</Button></div>
    </div>
  );
}
