// One apartment's consumption conventions, newest start first, with adding, editing, ending and
// deleting for those who may change them.
import { useState } from 'react';
import { useLoad } from '../../core/data';
import { Badge, Button, EmptyState, ErrorState, Icon, Skeleton, StatusPill, toast } from '../../core/toolkit';
import {
  approvalText, formatThree, newestFirst, periodText, ruleDescription, ruleLabel, STATUS_PILLS, unitOf, type SheetApartment,
} from './conventions.logic';
import { fetchApartmentConventions, fetchUtilityOptions, type UtilityOption } from './conventions.data';
import { ConventionActionDialogs, type ConventionAction } from './ConventionDialogs';
import { ConventionSheet } from './ConventionSheet';
import './conventions.css';

export interface ConventionsPanelProps {
  apartment: SheetApartment;
  /** The writer role of the register together with billing.configure. */
  canWrite: boolean;
}

export function ConventionsPanel({ apartment, canWrite }: ConventionsPanelProps) {
  const list = useLoad((signal) => fetchApartmentConventions(apartment.id, signal), [apartment.id]);
  const [action, setAction] = useState<ConventionAction>(null);
  const [utilities, setUtilities] = useState<UtilityOption[] | null>(null);
  const [opening, setOpening] = useState(false);
  const [adding, setAdding] = useState(false);

  const add = async () => {
    if (utilities) {
      setAdding(true);
      return;
    }
    setOpening(true);
    try {
      setUtilities(await fetchUtilityOptions());
      setAdding(true);
    } catch (e) {
      toast.error(e, 'Nu am putut încărca utilitățile');
    } finally {
      setOpening(false);
    }
  };

  return (
    <div className="cv-panel">
      <div className="cv-panel__intro">
        <p>Convenția de consum se facturează doar în lunile fără citire. Citirea reală a lunii are prioritate.</p>
        {canWrite && (
          <Button size="sm" icon={<Icon name="plus" />} loading={opening} disabled={opening} onClick={() => void add()}>Adaugă</Button>
        )}
      </div>
      {list.status === 'loading' && !list.data && (
        <div className="cv-panel__list" aria-busy="true">
          <Skeleton height={72} />
          <Skeleton height={72} />
        </div>
      )}
      {list.status === 'error' && <ErrorState title="Nu am putut încărca convențiile" error={list.error} onRetry={list.reload} />}
      {list.data && list.data.length === 0 && list.status !== 'error' && (
        <EmptyState title="Nicio convenție de consum" description="Apartamentul e facturat doar pe citirile contoarelor." />
      )}
      {list.data && list.data.length > 0 && list.status !== 'error' && (
        <ul className="cv-panel__list">
          {newestFirst(list.data).map((c) => {
            const pill = STATUS_PILLS[c.status];
            const approval = approvalText(c);
            return (
              <li key={c.id} className="cv-item">
                <div className="cv-item__head">
                  <strong>{c.utilityName ?? 'Utilitate'}</strong>
                  {c.isAuto && <Badge tone="info">auto</Badge>}
                  <StatusPill label={pill.label} tone={pill.tone} />
                </div>
                <div className="cv-item__rule" title={ruleLabel(c)}>{ruleDescription(c)}</div>
                <div className="cv-muted">
                  {periodText(c)}
                  {c.referenceQuantity != null && ` · luna curentă ${formatThree(c.referenceQuantity)} ${unitOf(c)}`}
                </div>
                {c.reason && <div className="cv-item__reason">{c.reason}</div>}
                {approval && <div className="cv-muted">{approval}</div>}
                {canWrite && (
                  <div className="cv-item__actions">
                    <Button size="sm" onClick={() => setAction({ kind: 'edit', convention: c })}>Modifică</Button>
                    {c.status !== 'ended' && <Button size="sm" onClick={() => setAction({ kind: 'end', convention: c })}>Încheie</Button>}
                    <Button size="sm" variant="ghost" onClick={() => setAction({ kind: 'delete', convention: c })}>Șterge</Button>
                  </div>
                )}
              </li>
            );
          })}
        </ul>
      )}
      <ConventionActionDialogs action={action} onClose={() => setAction(null)} onSaved={list.reload} />
      {adding && utilities && (
        <ConventionSheet
          apartments={[apartment]}
          utilities={utilities}
          fixedApartment={apartment}
          onClose={() => setAdding(false)}
          onCreated={list.reload}
        />
      )}
    </div>
  );
}
