// "Potrivește manual" and "Împarte": targets searched at the service (220 ms after the last
// keystroke, an older answer dropped), an amount per target proposed from the rest, the checks in
// order shown before "Înregistrează", and one save at a time. A failed save keeps every row typed.
import { useEffect, useRef, useState } from 'react';
import { formatDate, formatMoney } from '../../core/format';
import { Button, Dialog, InlineError, InlineNote, Input, SearchField, toast } from '../../core/toolkit';
import { confirmLine, searchTargets, type Target } from './reconciliation.data';
import { allocatedText, allocationCheck, proposedAmount, type Line, type TypedAllocation } from './reconciliation.logic';
import { parseAmount } from '../../core/format';

export interface AllocationDialogProps {
  statementId: string;
  line: Line;
  split: boolean;
  onClose: () => void;
  onSaved: () => void;
}

interface Row extends TypedAllocation { targetType: Target['type']; targetId: string }

export function AllocationDialog({ statementId, line, split, onClose, onSaved }: AllocationDialogProps) {
  const invoice = line.out;
  const [rows, setRows] = useState<Row[]>(() => (split && line.candidates[0]
    ? line.candidates[0].allocations.map((a) => ({
      key: `${a.targetType}:${a.targetId}`, label: a.label, amountText: formatMoney(a.amount), remaining: 0,
      targetType: a.targetType, targetId: a.targetId,
    }))
    : []));
  const [q, setQ] = useState('');
  const [results, setResults] = useState<{ status: 'idle' | 'loading' | 'ready' | 'error'; rows: Target[] }>({ status: 'idle', rows: [] });
  const [saving, setSaving] = useState(false);
  const seq = useRef(0);

  useEffect(() => {
    const controller = new AbortController();
    const mine = ++seq.current;
    const t = window.setTimeout(() => {
      setResults((r) => ({ ...r, status: 'loading' }));
      searchTargets(invoice ? 'invoice' : 'apartment', q.trim(), controller.signal).then(
        (found) => { if (mine === seq.current) setResults({ status: 'ready', rows: found }); },
        () => { if (mine === seq.current && !controller.signal.aborted) setResults({ status: 'error', rows: [] }); },
      );
    }, 220);
    return () => { window.clearTimeout(t); controller.abort(); };
  }, [q, invoice]);

  const add = (t: Target) => {
    const key = `${t.type}:${t.id}`;
    if (rows.some((r) => r.key === key)) return;
    setRows((rs) => [...rs, {
      key, label: t.label, remaining: t.remaining, targetType: t.type, targetId: t.id,
      amountText: proposedAmount(line.amount, rs, t.remaining, invoice),
    }]);
  };

  const check = allocationCheck(invoice, line.amount, rows);
  const totals = allocatedText(line.amount, rows);

  const save = async () => {
    if (saving || check.problem) return;
    setSaving(true);
    try {
      await confirmLine(statementId, line.id, {
        allocations: rows.map((r) => ({ target_type: r.targetType, target_id: Number(r.targetId), amount: parseAmount(r.amountText) })),
      });
      toast(invoice ? 'Plata a fost înregistrată' : 'Încasarea a fost înregistrată');
      onSaved();
    } catch (error) {
      toast.error(error, 'Nu am putut înregistra potrivirea');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open
      onClose={() => { if (!saving) onClose(); }}
      width={620}
      title={invoice ? 'Potrivește plata cu facturi' : 'Potrivește încasarea cu apartamente'}
      subtitle={invoice
        ? 'Alege factura (sau mai multe) pe care o achită această plată. Factura devine achitată la data valutei din extras.'
        : 'Alege apartamentul (sau mai multe, dacă plata acoperă mai multe apartamente) și cât revine fiecăruia.'}
      footer={<>
        <Button onClick={onClose} disabled={saving}>Renunță</Button>
        <Button variant="primary" onClick={() => void save()} disabled={Boolean(check.problem)} loading={saving}>Înregistrează</Button>
      </>}
    >
      <p className="rc-dim">{`${invoice ? 'Plată' : 'Încasare'} · ${formatDate(line.valueDate)} · ${formatMoney(line.amount)} lei · ${line.counterparty || line.details || '—'}`}</p>
      <SearchField value={q} onChange={setQ} ariaLabel="Caută ținta"
        placeholder={invoice ? 'Furnizor, număr de factură sau sumă…' : 'Număr apartament, scară, bloc sau nume…'} />
      <div className="rc-targets" role="list">
        {results.status === 'error' && <InlineError>Nu am putut căuta</InlineError>}
        {results.status === 'ready' && results.rows.length === 0 && (
          <p className="rc-dim">
            <strong>{invoice ? 'Nicio factură deschisă' : 'Niciun apartament'}</strong>{' '}
            {q.trim() ? 'Încearcă alt termen de căutare.' : invoice ? 'Nu există facturi de plătit care să se potrivească.' : 'Scrie un număr de apartament sau un nume.'}
          </p>
        )}
        {results.rows.map((t) => {
          const taken = rows.some((r) => r.key === `${t.type}:${t.id}`);
          return (
            <button key={`${t.type}:${t.id}`} type="button" role="listitem" className="rc-target" disabled={taken} onClick={() => add(t)}>
              <span>{t.label}</span>
              <span className="rc-dim">{t.sublabel}</span>
              {t.remaining > 0 && <span className="rc-dim">{`${invoice ? 'rest' : 'datorie'} ${formatMoney(t.remaining)} lei`}</span>}
            </button>
          );
        })}
      </div>
      <h4 className="rc-why">Alocare</h4>
      <p className="rc-dim">{`${totals.allocated} · ${totals.rest}`}</p>
      {rows.map((r) => (
        <div key={r.key} className="rc-alloc">
          <span className="rc-ellipsis">{r.label}</span>
          <Input aria-label={`Suma pentru ${r.label}`} value={r.amountText} numeric width={130} suffix="lei"
            onChange={(e) => { const v = e.target.value; setRows((rs) => rs.map((x) => (x.key === r.key ? { ...x, amountText: v } : x))); }} />
          <Button size="sm" variant="ghost" onClick={() => setRows((rs) => rs.filter((x) => x.key !== r.key))}>Scoate</Button>
        </div>
      ))}
      {check.problem && <InlineError>{check.problem}</InlineError>}
      {check.note && <InlineNote>{check.note}</InlineNote>}
    </Dialog>
  );
}
