// "Date asociație": name, fiscal code with the lookup at the tax authority, address, and the account shown
// on documents (IBAN in groups of four, stored compact in upper case).
import { useState } from 'react';
import { Button, Field, Icon, InlineNote, Input, toast } from '../../core/toolkit';
import { compactIban, groupIban } from '../_association-shared/fiscal';
import { anafLookup } from './associationSettings.data';
import { anafQuery, anafText, applyAnaf, readAnaf, type AnafProposal, type IdentityDraft, type IdentityErrors } from './associationSettings.logic';

export interface IdentityTabProps {
  draft: IdentityDraft;
  errors: IdentityErrors;
  readOnly: boolean;
  onChange: (draft: IdentityDraft) => void;
}

export function IdentityTab({ draft, errors, readOnly, onChange }: IdentityTabProps) {
  const [proposal, setProposal] = useState<AnafProposal | null>(null);
  const [looking, setLooking] = useState(false);
  const [codeError, setCodeError] = useState<string | null>(null);
  const set = (patch: Partial<IdentityDraft>) => onChange({ ...draft, ...patch });

  const lookup = async () => {
    if (looking) return;
    const query = anafQuery(draft.fiscalCode);
    if ('missing' in query) {
      toast.show({ title: 'CUI lipsă', description: 'Scrie mai întâi CUI-ul, apoi caută-l la ANAF.', tone: 'danger' });
      return;
    }
    if ('error' in query) {
      setCodeError(query.error);
      return;
    }
    setCodeError(null);
    setLooking(true);
    try {
      setProposal(readAnaf(await anafLookup(query.cui)));
    } catch (error) {
      toast.error(error, 'Căutarea la ANAF a eșuat');
    } finally {
      setLooking(false);
    }
  };

  return (
    <div className="set-form">
      <Field label="Numele asociației" required error={errors.name}>
        <Input value={draft.name} readOnly={readOnly} onChange={(e) => set({ name: e.target.value })} />
      </Field>
      <div className="set-row">
        <Field label="CUI / cod fiscal" hint="Cu sau fără prefixul RO." error={errors.fiscalCode ?? codeError}>
          <Input value={draft.fiscalCode} readOnly={readOnly} onChange={(e) => { setCodeError(null); set({ fiscalCode: e.target.value }); }} width={220} />
        </Field>
        <Button icon={<Icon name="search" />} loading={looking} disabled={readOnly} onClick={() => void lookup()} className="set-row__button">
          Caută la ANAF
        </Button>
      </div>
      {proposal && (
        <InlineNote title={anafText(proposal)}>
          <span className="set-proposal">
            <Button size="sm" onClick={() => setProposal(null)}>Ignoră</Button>
            <Button size="sm" variant="primary" onClick={() => { onChange(applyAnaf(draft, proposal)); setProposal(null); }}>Completează câmpurile</Button>
          </span>
        </InlineNote>
      )}
      <div className="set-row">
        <Field label="Județ / sector">
          <Input value={draft.county} readOnly={readOnly} onChange={(e) => set({ county: e.target.value })} width={220} />
        </Field>
        <Field label="Localitate">
          <Input value={draft.city} readOnly={readOnly} onChange={(e) => set({ city: e.target.value })} width={260} />
        </Field>
      </div>
      <Field label="Adresa sediului" error={errors.address}>
        <Input value={draft.address} readOnly={readOnly} onChange={(e) => set({ address: e.target.value })} />
      </Field>
      <h3 className="set-subhead">Cont afișat pe documente</h3>
      <div className="set-row">
        <Field label="IBAN" error={errors.iban}>
          <Input
            value={groupIban(draft.iban)}
            readOnly={readOnly}
            spellCheck={false}
            onChange={(e) => set({ iban: compactIban(e.target.value) })}
            width={340}
          />
        </Field>
        <Field label="Banca">
          <Input value={draft.bankName} readOnly={readOnly} onChange={(e) => set({ bankName: e.target.value })} width={260} />
        </Field>
      </div>
    </div>
  );
}
