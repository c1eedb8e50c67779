// The area editor: name, kind and the apartments grouped by staircase, each staircase with one check box
// that ticks or clears all its shown apartments.
import { useMemo, useState } from 'react';
import { Button, Checkbox, Dialog, Field, Input, InlineNote, SearchField, Segmented, toast } from '../../core/toolkit';
import { groupByStaircase, type ApartmentChoice } from '../_association-shared/apartmentChoices';
import '../_association-shared/association-shared.css';
import { createArea, updateArea } from './apartmentGroups.data';
import { draftBody, draftError, draftOf, editorTitle, savedToast, toggleAll, type Area, type AreaKind, type Draft } from './apartmentGroups.logic';

export interface AreaEditorProps {
  area: Area | null;
  kind: AreaKind;
  apartments: readonly ApartmentChoice[];
  onClose: () => void;
  onSaved: () => void;
}

export function AreaEditor({ area, kind, apartments, onClose, onSaved }: AreaEditorProps) {
  const [draft, setDraft] = useState<Draft>(() => draftOf(area, kind));
  const [query, setQuery] = useState('');
  const [tried, setTried] = useState(false);
  const [saving, setSaving] = useState(false);
  const error = tried ? draftError(draft) : null;
  const q = query.trim().toLocaleLowerCase('ro');
  const groups = useMemo(
    () => groupByStaircase(q === '' ? apartments : apartments.filter((a) => a.number.toLocaleLowerCase('ro').includes(q))),
    [apartments, q],
  );
  const chosen = new Set(draft.apartmentIds);

  const save = async () => {
    setTried(true);
    if (draftError(draft) || saving) return;
    setSaving(true);
    try {
      if (area) await updateArea(area.id, draftBody(draft));
      else await createArea(draftBody(draft));
      toast.ok(savedToast(draft, area === null));
      onSaved();
    } catch (err) {
      toast.error(err, 'Salvarea nu a reușit');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open
      width={640}
      title={editorTitle(area, kind)}
      subtitle="Alege apartamentele care fac parte din arie. Bifa de pe scară le ia sau le scoate pe toate deodată."
      onClose={() => { if (!saving) onClose(); }}
      onSubmit={() => void save()}
      footer={
        <>
          <Button onClick={onClose} disabled={saving}>Renunță</Button>
          <Button variant="primary" type="submit" loading={saving}>Salvează</Button>
        </>
      }
    >
      <div className="grp-editor">
        <Field label="Denumire" required error={error}>
          <Input value={draft.name} placeholder="Tronson A, Grup uscătorie…" onChange={(e) => setDraft((d) => ({ ...d, name: e.target.value }))} autoFocus />
        </Field>
        <Field label="Tip">
          <Segmented
            ariaLabel="Tip"
            value={draft.kind}
            options={[{ value: 'section', label: 'Tronson' }, { value: 'group', label: 'Grup' }]}
            onChange={(k) => setDraft((d) => ({ ...d, kind: k }))}
          />
        </Field>
        <Field label="Caută apartament">
          <SearchField value={query} onChange={setQuery} placeholder="Număr de apartament…" width="100%" ariaLabel="Caută apartament" />
        </Field>
        <div className="grp-editor__count">{`${draft.apartmentIds.length} din ${apartments.length} selectate`}</div>
        {apartments.length === 0 ? (
          <InlineNote tone="warn">Lista de apartamente e goală, deci aria nu poate primi membri. Reîncarcă ecranul înainte de a salva.</InlineNote>
        ) : (
          <div className="cfg-checklist grp-editor__list">
            {groups.length === 0 && <p className="cfg-checklist__empty">Niciun apartament nu se potrivește căutării.</p>}
            {groups.map((g) => {
              const ids = g.apartments.map((a) => a.id);
              const on = ids.filter((id) => chosen.has(id)).length;
              return (
                <div key={g.key} className="cfg-checklist__group">
                  <div className="cfg-checklist__head">
                    <Checkbox
                      checked={on === ids.length && ids.length > 0}
                      indeterminate={on > 0 && on < ids.length}
                      onChange={(v) => setDraft((d) => ({ ...d, apartmentIds: toggleAll(d.apartmentIds, ids, v) }))}
                      label={g.label}
                    />
                    <span className="cfg-checklist__count">{`${on} / ${ids.length}`}</span>
                  </div>
                  <div className="cfg-checklist__items">
                    {g.apartments.map((a) => (
                      <div key={a.id} className="cfg-checklist__item">
                        <Checkbox
                          checked={chosen.has(a.id)}
                          onChange={(v) => setDraft((d) => ({ ...d, apartmentIds: v ? [...d.apartmentIds, a.id] : d.apartmentIds.filter((x) => x !== a.id) }))}
                          label={`Ap. ${a.number}`}
                        />
                      </div>
                    ))}
                  </div>
                </div>
              );
            })}
          </div>
        )}
        {draft.apartmentIds.length === 0 && apartments.length > 0 && (
          <p className="grp-editor__hint">O arie fără apartamente nu repartizează nimic: liniile care o folosesc rămân la zero.</p>
        )}
      </div>
    </Dialog>
  );
}
