// The "Contoare" tab of a unit's sheet: the unit's meters by utility type, the retired ones behind a
// toggle, and for those who manage meters the add, edit, replace, take-out-of-use and reading dialogs.
import { useEffect, useMemo, useState } from 'react';
import { formatDate, todayIso } from '../../core/format';
import { Badge, Button, EmptyState, ErrorState, Icon, SkeletonCard, StatusPill } from '../../core/toolkit';
import { DeactivateMeterDialog, MeterFormDialog, QuickReadingDialog, ReplaceMeterDialog } from './MeterDialogs';
import { fetchMeters, fetchUtilityTypes } from './meters.data';
import {
  groupMeters,
  lastReadingText,
  locationLabel,
  retiredText,
  statusLabel,
  verificationMark,
  type Meter,
  type UtilityType,
} from './meters.logic';

export interface MetersTabProps {
  apartmentId: string;
  apartmentNumber: string;
  /** A writer of the register who also holds `meters.manage`. */
  canManage: boolean;
}

type Open =
  | { kind: 'add' }
  | { kind: 'edit' | 'replace' | 'deactivate' | 'reading'; meter: Meter }
  | null;

export function MetersTab({ apartmentId, apartmentNumber, canManage }: MetersTabProps) {
  const [meters, setMeters] = useState<Meter[] | null>(null);
  const [types, setTypes] = useState<UtilityType[] | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [showRetired, setShowRetired] = useState(false);
  const [open, setOpen] = useState<Open>(null);
  const today = todayIso();

  useEffect(() => {
    setOpen(null);
    setShowRetired(false);
    setMeters(null);
  }, [apartmentId]);

  useEffect(() => {
    const ctrl = new AbortController();
    fetchUtilityTypes(ctrl.signal).then(
      (list) => { if (!ctrl.signal.aborted) setTypes(list); },
      () => { if (!ctrl.signal.aborted) setTypes((t) => t ?? null); },
    );
    return () => ctrl.abort();
  }, [attempt]);

  useEffect(() => {
    const ctrl = new AbortController();
    setError(null);
    fetchMeters(apartmentId, ctrl.signal).then(
      (list) => { if (!ctrl.signal.aborted) setMeters(list); },
      (err) => { if (!ctrl.signal.aborted) setError(err); },
    );
    return () => ctrl.abort();
  }, [apartmentId, attempt]);

  const { groups, retired } = useMemo(() => groupMeters(meters ?? [], types ?? []), [meters, types]);
  const unitOf = (m: Meter) => types?.find((t) => t.id === m.utilityTypeId)?.unit ?? 'mc';
  const close = (saved: boolean) => {
    setOpen(null);
    if (saved) setAttempt((n) => n + 1);
  };

  if (error && meters === null) {
    return (
      <ErrorState title="Nu am putut încărca contoarele" error={error} onRetry={() => setAttempt((n) => n + 1)} />
    );
  }

  const card = (m: Meter, unit: string) => {
    const mark = m.isActive ? verificationMark(m.nextCalibrationDate, today) : null;
    const successor = m.replacedById ? meters?.find((x) => x.id === m.replacedById) : undefined;
    return (
      <li key={m.id} className={`apt-meter${m.isActive ? '' : ' apt-meter--retired'}`} data-meter={m.id}>
        <div className="apt-meter__top">
          <div className="apt-meter__who">
            <strong className="apt-meter__serial">{m.serial || 'Fără serie'}</strong>
            {m.location && <Badge>{locationLabel(m.location)}</Badge>}
            {m.status !== 'functional' && <Badge tone="warn">{statusLabel(m.status)}</Badge>}
          </div>
          <StatusPill label={m.isActive ? 'Activ' : 'Scos din uz'} tone={m.isActive ? 'ok' : 'neutral'} />
        </div>
        <div className="apt-meter__reading">{lastReadingText(m, unit)}</div>
        <div className="apt-meter__meta">
          <span>Montat: {m.installDate ? formatDate(m.installDate) : '—'}</span>
          {m.calibrationDate && <span>Ultima verificare: {formatDate(m.calibrationDate)}</span>}
          {mark && <Badge tone={mark.tone}>{mark.text}</Badge>}
        </div>
        {!m.isActive && <div className="apt-meter__meta">{retiredText(m, successor)}</div>}
        {m.notes && <p className="apt-meter__notes">{m.notes}</p>}
        {canManage && m.isActive && (
          <div className="apt-meter__actions">
            <Button size="sm" variant="primary" onClick={() => setOpen({ kind: 'reading', meter: m })}>Citire</Button>
            <Button size="sm" icon={<Icon name="edit" />} onClick={() => setOpen({ kind: 'edit', meter: m })}>Modifică</Button>
            <Button size="sm" onClick={() => setOpen({ kind: 'replace', meter: m })}>Înlocuiește</Button>
            <Button size="sm" variant="ghost" onClick={() => setOpen({ kind: 'deactivate', meter: m })}>Scoate din uz</Button>
          </div>
        )}
      </li>
    );
  };

  return (
    <div className="apt-people">
      <div className="apt-people__head">
        <p className="apt-meters__intro">
          Contoarele apartamentului {apartmentNumber}. Istoricul citirilor rămâne mereu, chiar și după înlocuire sau scoatere din uz.
        </p>
        {canManage && (
          <Button size="sm" variant="primary" icon={<Icon name="plus" />} disabled={types === null} onClick={() => setOpen({ kind: 'add' })}>
            Adaugă contor
          </Button>
        )}
      </div>
      {meters === null ? (
        <div className="apt-people__list" aria-busy="true">
          <SkeletonCard />
          <SkeletonCard />
        </div>
      ) : (
        <>
          {groups.length === 0 ? (
            <EmptyState
              title="Niciun contor activ"
              description="Apartamentul nu are contoare. Adaugă unul sau importă contoarele în masă din Citiri contoare."
            />
          ) : (
            groups.map((g) => (
              <section key={g.type.id} className="apt-meters__group" aria-label={g.type.label}>
                <h4 className="apt-people__title">
                  {g.type.label} <span className="apt-meters__unit">({g.type.unit})</span>
                  {g.type.generic && <span className="apt-meters__unit"> · tip fără nume</span>}
                </h4>
                <ul className="apt-people__list">{g.meters.map((m) => card(m, g.type.unit))}</ul>
              </section>
            ))
          )}
          {retired.length > 0 && (
            <div className="apt-meters__retired">
              <Button size="sm" variant="ghost" aria-expanded={showRetired} onClick={() => setShowRetired((v) => !v)}>
                {showRetired ? 'Ascunde' : 'Arată'} contoarele scoase din uz ({retired.length})
              </Button>
              {showRetired && <ul className="apt-people__list">{retired.map((m) => card(m, unitOf(m)))}</ul>}
            </div>
          )}
        </>
      )}
      {open?.kind === 'add' && types && <MeterFormDialog apartmentId={apartmentId} meter={null} types={types} onClose={close} />}
      {open?.kind === 'edit' && <MeterFormDialog apartmentId={apartmentId} meter={open.meter} types={types ?? []} onClose={close} />}
      {open?.kind === 'replace' && <ReplaceMeterDialog meter={open.meter} unit={unitOf(open.meter)} onClose={close} />}
      {open?.kind === 'deactivate' && <DeactivateMeterDialog meter={open.meter} onClose={close} />}
      {open?.kind === 'reading' && <QuickReadingDialog meter={open.meter} unit={unitOf(open.meter)} onClose={close} />}
    </div>
  );
}
