// "Facturi de furnizor: când sunt plătite": at approval, or only once the bank statement shows the payment;
// saved on its own.
import { useEffect, useState } from 'react';
import { Button, Field, InlineNote, Input, Panel, Segmented, toast } from '../../core/toolkit';
import { saveAssociation } from './associationSettings.data';
import { alertDaysProblem, policyBody, type Association } from './associationSettings.logic';

type Policy = 'on_approval' | 'after_bank_statement';

const EXPLAIN: Record<Policy, string> = {
  on_approval:
    'Când marchezi plata ca efectuată, factura devine plătită pe loc, iar ieșirea din bancă se înregistrează atunci. Este varianta actuală; nu se schimbă nimic pentru facturile existente.',
  after_bank_statement:
    'Când marchezi plata, ea devine „trimisă, neconfirmată bancar”: factura rămâne datorată (apare la fel în rapoarte și în datoria către furnizori), iar în bancă și în jurnal nu se înregistrează încă nimic. Factura se închide abia când extrasul de cont arată plata, la data valutei din extras; atunci se face și singura înregistrare în bancă.',
};

export function ProviderTimingSection({ association, readOnly, onSaved }: { association: Association; readOnly: boolean; onSaved: () => void }) {
  const [policy, setPolicy] = useState<Policy>(association.payments.policy);
  const [days, setDays] = useState(String(association.payments.alertDays));
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    setPolicy(association.payments.policy);
    setDays(String(association.payments.alertDays));
  }, [association.payments.policy, association.payments.alertDays]);

  const daysError = policy === 'after_bank_statement' ? alertDaysProblem(days) : null;
  const dirty = policy !== association.payments.policy || (policy === 'after_bank_statement' && days.trim() !== String(association.payments.alertDays));
  const save = async () => {
    if (saving || daysError) return;
    setSaving(true);
    try {
      await saveAssociation(association.id, policyBody(policy, days));
      toast.ok('Setarea a fost salvată', policy === 'after_bank_statement' ? 'Plățile marcate de acum înainte așteaptă extrasul.' : undefined);
      onSaved();
    } catch (error) {
      toast.error(error, 'Setarea nu a fost salvată');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Panel
      title="Facturi de furnizor: când sunt plătite"
      subtitle="Alege dacă o factură de furnizor se consideră plătită imediat ce marchezi plata sau abia după ce plata apare în extrasul de cont."
      className="set-panel"
    >
      <InlineNote tone="warn">
        De validat cu contabilul asociației: ce moment se consideră „plată efectuată” în evidență. Numerarul din casă nu este afectat de această setare.
      </InlineNote>
      <Field label="Când este plătită factura de furnizor" hint={EXPLAIN[policy]}>
        <Segmented
          ariaLabel="Când este plătită factura de furnizor"
          value={policy}
          options={[{ value: 'on_approval', label: 'La aprobare (ca până acum)' }, { value: 'after_bank_statement', label: 'Abia după extrasul de cont' }]}
          onChange={(v) => { if (!readOnly) setPolicy(v); }}
        />
      </Field>
      {policy === 'after_bank_statement' && (
        <>
          <Field label="Alertă după (zile)" error={daysError}>
            <Input value={days} readOnly={readOnly} inputMode="numeric" onChange={(e) => setDays(e.target.value)} width={120} />
          </Field>
          <p className="set-muted">
            Se aplică plăților marcate de acum înainte. Facturile deja plătite rămân plătite, iar plățile aprobate dar nemarcate rămân în starea lor. Dacă o plată trimisă nu a plecat, o anulezi manual din „Facturi furnizori”.
          </p>
        </>
      )}
      <div className="set-row">
        <Button variant="primary" loading={saving} disabled={!dirty || readOnly || daysError !== null} onClick={() => void save()}>Salvează setarea</Button>
      </div>
    </Panel>
  );
}
