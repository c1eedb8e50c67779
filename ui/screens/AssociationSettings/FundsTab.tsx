// "Fonduri": the rolling fund, the repair fund and named funds, each with its collection method, amount
// and the general assembly's decision.
import { formatMoney } from '../../core/format';
import { Button, DateField, Field, Icon, IconButton, Input, Panel, Select, Switch } from '../../core/toolkit';
import { FUND_METHODS, amountProblem, monthlyShare, nameProblem, newCustomFund, type FundDraft, type FundsDraft, type FundsHint } from './funds.logic';

export interface FundsTabProps {
  draft: FundsDraft;
  hint: FundsHint;
  readOnly: boolean;
  onChange: (draft: FundsDraft) => void;
}

function Decision({ fund, readOnly, onChange }: { fund: FundDraft; readOnly: boolean; onChange: (patch: Partial<FundDraft>) => void }) {
  return (
    <>
      <Field label="Hotărâre AG — număr">
        <Input value={fund.decisionNumber} placeholder="ex. 3/2026" readOnly={readOnly} onChange={(e) => onChange({ decisionNumber: e.target.value })} width={150} />
      </Field>
      <Field label="Hotărâre AG — dată">
        <DateField value={fund.decisionDate} readOnly={readOnly} onChange={(decisionDate) => onChange({ decisionDate })} width={170} />
      </Field>
    </>
  );
}

export function FundsTab({ draft, hint, readOnly, onChange }: FundsTabProps) {
  const setFund = (which: 'repair' | 'rolling', patch: Partial<FundDraft>) => onChange({ ...draft, [which]: { ...draft[which], ...patch } });
  const setCustom = (i: number, patch: Partial<FundDraft>) => onChange({ ...draft, custom: draft.custom.map((f, j) => (j === i ? { ...f, ...patch } : f)) });
  const methods = FUND_METHODS.map((m) => ({ value: m.value, label: m.label }));
  const monthly = monthlyShare(draft.repair.amount);

  return (
    <div className="set-form">
      <p className="set-muted">
        Fondurile se stabilesc prin hotărâre a adunării generale. Completează referința (număr + dată) ca dovadă a stabilirii cuantumului, conform Legii 196/2018.
      </p>
      <Panel title="Fond de rulment" subtitle={hint.rollingNote || undefined} className="set-panel">
        <Switch checked={draft.rolling.enabled} disabled={readOnly} onChange={(enabled) => setFund('rolling', { enabled })} label="Activează fondul de rulment" />
        <div className="set-row">
          <Field label="Mod de colectare">
            <Select value={draft.rolling.method} options={methods} disabled={readOnly} onChange={(method) => setFund('rolling', { method })} width={260} />
          </Field>
          <Field label="Sumă lunară (lei)" hint={`Media cheltuielilor lunare: ~${formatMoney(hint.rollingMonthly)} lei`} error={amountProblem(draft.rolling)}>
            <Input value={draft.rolling.amount} readOnly={readOnly} inputMode="decimal" onChange={(e) => setFund('rolling', { amount: e.target.value })} width={160} />
          </Field>
          <Decision fund={draft.rolling} readOnly={readOnly} onChange={(p) => setFund('rolling', p)} />
        </div>
      </Panel>
      <Panel title="Fond de reparații" subtitle={hint.repairNote || undefined} className="set-panel">
        <Switch checked={draft.repair.enabled} disabled={readOnly} onChange={(enabled) => setFund('repair', { enabled })} label="Activează fondul de reparații" />
        <div className="set-row">
          <Field label="Mod de colectare" hint="Legea recomandă pe cota-parte.">
            <Select value={draft.repair.method} options={methods} disabled={readOnly} onChange={(method) => setFund('repair', { method })} width={260} />
          </Field>
          <Field label="Sumă anuală (lei)" hint={monthly !== null ? `Tranșă lunară: ${formatMoney(monthly)} lei` : undefined} error={amountProblem(draft.repair)}>
            <Input value={draft.repair.amount} readOnly={readOnly} inputMode="decimal" onChange={(e) => setFund('repair', { amount: e.target.value })} width={160} />
          </Field>
          <Decision fund={draft.repair} readOnly={readOnly} onChange={(p) => setFund('repair', p)} />
        </div>
      </Panel>
      <Panel
        title="Alte fonduri"
        subtitle={hint.customNote || undefined}
        className="set-panel"
        actions={!readOnly && <Button size="sm" icon={<Icon name="plus" />} onClick={() => onChange({ ...draft, custom: [...draft.custom, newCustomFund()] })}>Adaugă fond</Button>}
      >
        {draft.custom.length === 0 ? (
          <p className="set-muted">Niciun fond special. Adaugă unul dacă asociația colectează sume cu destinație specială (ex. fond lift, fond asfaltare).</p>
        ) : (
          draft.custom.map((f, i) => (
            <div key={f.key ?? `new-${i}`} className="set-fund">
              <div className="set-row">
                <Field label="Numele fondului" error={nameProblem(f)}>
                  <Input value={f.name} placeholder="Numele fondului (ex. Fond lift)" readOnly={readOnly} onChange={(e) => setCustom(i, { name: e.target.value })} width={260} />
                </Field>
                <Switch checked={f.enabled} disabled={readOnly} onChange={(enabled) => setCustom(i, { enabled })} label="Activ" />
                {!readOnly && (
                  <IconButton label={`Scoate ${f.name || 'fondul'}`} icon={<Icon name="trash" />} onClick={() => onChange({ ...draft, custom: draft.custom.filter((_, j) => j !== i) })} />
                )}
              </div>
              <div className="set-row">
                <Field label="Mod de colectare">
                  <Select value={f.method} options={methods} disabled={readOnly} onChange={(method) => setCustom(i, { method })} width={260} />
                </Field>
                <Field label="Sumă lunară (lei)" error={amountProblem(f)}>
                  <Input value={f.amount} readOnly={readOnly} inputMode="decimal" onChange={(e) => setCustom(i, { amount: e.target.value })} width={160} />
                </Field>
                <Decision fund={f} readOnly={readOnly} onChange={(p) => setCustom(i, p)} />
              </div>
            </div>
          ))
        )}
      </Panel>
    </div>
  );
}
