// The add/modify dialog of an expense column.
import { useEffect, useState } from 'react';
import { errorMessage } from '../../core/api';
import { Button, Dialog, Field, InlineError, Input, Select, Skeleton, Switch, toast } from '../../core/toolkit';
import { ApartmentPicker } from '../_distribution-shared/ApartmentPicker';
import { COLUMN_METHODS, methodLabel, methodNeedsMeter, SCOPE_CODES, scopeLabel, type MethodCode, type ScopeCode } from '../_distribution-shared/methods';
import { toggleId } from '../_distribution-shared/catalogue';
import { CATALOGUE_ERROR, type CatalogueState } from '../_distribution-shared/useCatalogue';
import { createColumn, updateColumn } from './expenseColumns.data';
import {
  areaHint,
  columnBody,
  natureLabel,
  natureOf,
  utilityLabel,
  validateDraft,
  type Column,
  type Draft,
  type UtilityType,
} from './expenseColumns.logic';

export interface ColumnFormProps {
  column: Column | null;
  initial: Draft;
  nextOrder: number;
  utilityTypes: UtilityType[];
  catalogue: CatalogueState;
  onRetryCatalogue: () => void;
  onClose: () => void;
  onSaved: () => void;
}

export function ColumnForm({ column, initial, nextOrder, utilityTypes, catalogue, onRetryCatalogue, onClose, onSaved }: ColumnFormProps) {
  const [draft, setDraft] = useState<Draft>(initial);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  useEffect(() => setDraft(initial), [initial]);
  const set = <K extends keyof Draft>(key: K, value: Draft[K]) => setDraft((d) => ({ ...d, [key]: value }));

  const save = async () => {
    if (saving) return;
    const problem = validateDraft(draft);
    setError(problem);
    if (problem) return;
    const ready = catalogue.status === 'ready';
    const name = draft.name.trim();
    setSaving(true);
    try {
      if (column) {
        await updateColumn(column.id, columnBody(draft, ready));
        toast.ok('Coloana a fost salvată', name);
      } else {
        await createColumn(columnBody(draft, ready, nextOrder));
        toast.ok('Coloană adăugată', name);
      }
      onSaved();
    } catch (err) {
      setError(errorMessage(err));
      setSaving(false);
    }
  };

  const needsMeter = methodNeedsMeter(draft.method);
  const nature = natureOf(draft.name);
  const methodOptions = COLUMN_METHODS.map((m) => ({ value: m, label: methodLabel(m) }));

  return (
    <Dialog
      open
      width={620}
      title={column ? 'Modifică coloana' : 'Coloană nouă'}
      subtitle={column ? column.name : 'Apare pe lista de plată, la coada coloanelor existente.'}
      onClose={() => { if (!saving) onClose(); }}
      closeOnBackdrop={!saving}
      onSubmit={() => void save()}
      footer={
        <>
          <Button onClick={onClose} disabled={saving}>Renunță</Button>
          <Button type="submit" variant="primary" loading={saving}>Salvează</Button>
        </>
      }
    >
      <div className="ec-form">
        {error && <InlineError>{error}</InlineError>}
        <Field label="Denumire" required hint="Exact așa apare în capul coloanei, pe lista de plată.">
          <Input value={draft.name} onChange={(e) => set('name', e.target.value)} placeholder="Apă rece, Salubritate, Fond de reparații…" autoFocus />
        </Field>
        <Field label="Mod de repartizare" hint="Cum se împarte suma facturii pe apartamente, dacă factura nu are linii proprii de repartizare.">
          <Select value={draft.method} onChange={(v) => set('method', v as MethodCode)} options={methodOptions} />
        </Field>
        <Field
          label="Tip de contor"
          required={needsMeter}
          hint={
            needsMeter
              ? 'Contorul din care se ia consumul. Fără el, repartizarea pe consum sau pe număr de contoare nu are ce citi — serverul refuză salvarea.'
              : 'Opțional. Se folosește doar la repartizarea pe consum.'
          }
        >
          <Select
            value={draft.utilityTypeId}
            placeholder="Fără contor"
            onChange={(v) => set('utilityTypeId', v)}
            options={utilityTypes.map((u) => ({ value: u.id, label: utilityLabel(u) }))}
          />
        </Field>
        <Field label="Tarif" hint="Preț unitar (lei pe mc, kWh…), când asociația facturează la tarif fix în loc să împartă suma facturii.">
          <Input value={draft.tariff} onChange={(e) => set('tariff', e.target.value)} placeholder="—" inputMode="decimal" numeric />
        </Field>
        <Field hint="Ascunsă, coloana nu mai intră în listele noi, dar rămâne pe cele vechi.">
          <Switch checked={draft.active} onChange={(v) => set('active', v)} label="Se afișează pe lista de plată" />
        </Field>

        <Field label="Scări" hint={areaHint(draft.staircaseIds.length)}>
          {catalogue.status === 'ready' ? (
            <div className="dvs-chips">
              <button
                type="button"
                className="dvs-chip-toggle"
                aria-pressed={draft.staircaseIds.length === 0}
                onClick={() => setDraft((d) => ({ ...d, staircaseIds: [], excludedApartmentIds: [] }))}
              >
                Toată asociația
              </button>
              {catalogue.staircases.map((s) => (
                <button
                  key={s.id}
                  type="button"
                  className="dvs-chip-toggle"
                  aria-pressed={draft.staircaseIds.includes(s.id)}
                  onClick={() => set('staircaseIds', toggleId(draft.staircaseIds, s.id))}
                >
                  {s.label}
                </button>
              ))}
            </div>
          ) : catalogue.status === 'error' ? (
            <div className="ec-catalogue-error">
              <InlineError>{catalogue.message || CATALOGUE_ERROR}</InlineError>
              <Button size="sm" onClick={onRetryCatalogue}>Încearcă din nou</Button>
            </div>
          ) : (
            <Skeleton width="70%" height={26} />
          )}
        </Field>
        <Field label="Apartamente excluse" hint="Apartamentele care nu plătesc niciodată această categorie (de exemplu cele fără branșament).">
          {catalogue.status === 'ready' ? (
            <ApartmentPicker
              apartments={catalogue.apartments}
              staircaseIds={draft.staircaseIds}
              value={draft.excludedApartmentIds}
              onChange={(ids) => set('excludedApartmentIds', ids)}
              ariaLabel="Apartamente exceptate de la această categorie"
            />
          ) : catalogue.status === 'error' ? null : (
            <Skeleton width="100%" height={90} />
          )}
        </Field>

        <Field label="Grup de coloane" hint="Gruparea din capul tabelului, de exemplu Utilități sau Fonduri.">
          <Input value={draft.group} onChange={(e) => set('group', e.target.value)} placeholder="Fără grup" />
        </Field>
        <Field label="Forma ariei implicite" hint="Doar informativă (etichetează aria de mai sus); scările și excluderile alese chiar contează la facturare.">
          <Select value={draft.scope} onChange={(v) => set('scope', v as ScopeCode)} options={SCOPE_CODES.map((s) => ({ value: s, label: scopeLabel(s) }))} />
        </Field>
        <div className="ec-switches">
          <Switch checked={draft.isFund} onChange={(v) => set('isFund', v)} label="Este fond, nu cheltuială" />
          <Switch checked={draft.penalizable} onChange={(v) => set('penalizable', v)} label="Restanța pe această coloană se penalizează" />
        </div>
        <p className="ec-note">
          La generare, motorul decide după <strong>denumire</strong>, nu după comutatorul de mai sus: un nume care conține
          „fond reparații” ajunge în fondul de reparații, unul cu „fond rulment” în fondul de rulment. Denumirea de acum se
          citește ca <strong>{natureLabel(nature).toLocaleLowerCase('ro')}</strong>.
        </p>
      </div>
    </Dialog>
  );
}
