// The creation sheet of consumption conventions: the utility, the apartments (with their state in the
// start month), the rule, the period, the reason and approval, and a live preview of what each
// apartment would be billed. What is previewed is the request that gets created.
import { useEffect, useMemo, useRef, useState } from 'react';
import { todayIso } from '../../core/format';
import {
  Badge, Button, Checkbox, DateField, Field, InlineError, InlineNote, Input, Select, Sheet, Spinner, StatusPill, Switch, toast,
} from '../../core/toolkit';
import {
  bulkBody, canCreate, chosenText, conflictSentence, conventionErrorText, createdToast, createLabel, creatableCount,
  creationRequest, formatThree, formatValue, orderApartments, readPreview, reasonProblem, RULES, ruleProblems,
  shownApartments, STATE_PILLS, stateOf, previewSummary, withoutReading,
  type CreationDraft, type Preview, type RuleType, type SheetApartment,
} from './conventions.logic';
import { createConventions, fetchEffective, previewConventions, type UtilityOption } from './conventions.data';
import { MonthPicker } from './MonthPicker';
import './conventions.css';

export interface ConventionPreset {
  apartmentIds?: readonly string[];
  utilityTypeId?: string;
  /** "YYYY-MM" */
  month?: string;
}

export interface ConventionSheetProps {
  apartments: readonly SheetApartment[];
  utilities: readonly UtilityOption[];
  /** One apartment: the sheet creates for it alone and shows no apartment list. */
  fixedApartment?: SheetApartment | null;
  preset?: ConventionPreset;
  onClose: () => void;
  onCreated: (created: number) => void;
}

const currentMonth = () => todayIso().slice(0, 7);

export function ConventionSheet({ apartments, utilities, fixedApartment, preset, onClose, onCreated }: ConventionSheetProps) {
  const single = fixedApartment != null;
  const [utilityTypeId, setUtilityTypeId] = useState(() => preset?.utilityTypeId ?? utilities[0]?.id ?? '');
  const [selected, setSelected] = useState<ReadonlySet<string>>(() => new Set(single ? [fixedApartment.id] : preset?.apartmentIds ?? []));
  const [ruleType, setRuleType] = useState<RuleType>('fixed');
  const [values, setValues] = useState<Record<RuleType, string>>({ fixed: '', per_person: '', average: '6', copy_previous: '' });
  const [fromMonth, setFromMonth] = useState(() => preset?.month ?? currentMonth());
  const [openEnded, setOpenEnded] = useState(true);
  const [toMonth, setToMonth] = useState(() => preset?.month ?? currentMonth());
  const [reason, setReason] = useState('');
  const [reasonTouched, setReasonTouched] = useState(false);
  const [approvedBy, setApprovedBy] = useState('');
  const [approvedAt, setApprovedAt] = useState('');
  const [filters, setFilters] = useState({ building: '', staircase: '', q: '' });
  const [states, setStates] = useState<Map<string, string> | null>(null);
  const [statesError, setStatesError] = useState<unknown>(null);
  const [preview, setPreview] = useState<Preview | null>(null);
  const [previewError, setPreviewError] = useState<unknown>(null);
  const [previewLoading, setPreviewLoading] = useState(false);
  const [skip, setSkip] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const sequence = useRef(0);

  const utility = utilities.find((u) => u.id === utilityTypeId);
  const unit = utility?.unit ?? 'mc';
  const ordered = useMemo(() => orderApartments(apartments), [apartments]);
  const shown = useMemo(() => shownApartments(ordered, filters), [ordered, filters]);
  const buildings = useMemo(() => [...new Set(ordered.map((a) => a.building).filter((b): b is string => !!b))], [ordered]);
  const staircases = useMemo(
    () => [...new Set(ordered.filter((a) => !filters.building || a.building === filters.building).map((a) => a.staircase).filter((s): s is string => !!s))],
    [ordered, filters.building],
  );

  const draft: CreationDraft = {
    utilityTypeId, apartmentIds: [...selected], ruleType, value: values[ruleType], fromMonth, openEnded, toMonth, reason, approvedBy, approvedAt,
  };
  const problems = ruleProblems(draft);
  const request = creationRequest(draft);
  const requestKey = request ? JSON.stringify(request) : '';
  const reasonError = reasonProblem(reason);

  // The month's state of every apartment for the chosen utility; a newer choice aborts the older read.
  useEffect(() => {
    if (single || !utilityTypeId || !/^\d{4}-\d{2}$/.test(fromMonth)) return;
    const controller = new AbortController();
    setStates(null);
    setStatesError(null);
    fetchEffective(fromMonth, utilityTypeId, controller.signal)
      .then((s) => { if (!controller.signal.aborted) setStates(s); })
      .catch((e) => { if (!controller.signal.aborted) setStatesError(e); });
    return () => controller.abort();
  }, [single, utilityTypeId, fromMonth]);

  // The preview follows every change of the request; a superseded answer is dropped.
  useEffect(() => {
    const mine = ++sequence.current;
    if (!request) {
      setPreview(null);
      setPreviewError(null);
      setPreviewLoading(false);
      return;
    }
    const controller = new AbortController();
    setPreviewLoading(true);
    const timer = setTimeout(() => {
      previewConventions(request, controller.signal)
        .then((raw) => {
          if (sequence.current !== mine) return;
          setPreview(readPreview(raw));
          setPreviewError(null);
          setPreviewLoading(false);
        })
        .catch((e) => {
          if (sequence.current !== mine || controller.signal.aborted) return;
          setPreview(null);
          setPreviewError(e);
          setPreviewLoading(false);
        });
    }, 200);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [requestKey]); // eslint-disable-line react-hooks/exhaustive-deps

  const k = creatableCount(preview);
  const enabled =
    !saving && canCreate({ complete: request != null, reasonOk: reasonError == null, preview, previewFailed: previewError != null, previewLoading, skipConflicts: skip });

  const toggle = (id: string, on: boolean) =>
    setSelected((prev) => {
      const next = new Set(prev);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  const shownIds = shown.map((a) => a.id);
  const allShown = shownIds.length > 0 && shownIds.every((id) => selected.has(id));
  const someShown = shownIds.some((id) => selected.has(id));

  const onlyUnread = () => {
    const ids = withoutReading(shown, states ?? new Map());
    if (ids.length === 0) {
      setNotice('Toate apartamentele afișate au citire sau convenție în luna aleasă');
      return;
    }
    setNotice(null);
    setSelected(new Set(ids));
  };

  const create = async () => {
    setReasonTouched(true);
    if (!request || !enabled) return;
    setSaving(true);
    setSaveError(null);
    try {
      const answer = await createConventions(bulkBody(request, draft, skip));
      const t = createdToast(answer.created, answer.skipped);
      toast.ok(t.title, t.description);
      onCreated(answer.created);
      onClose();
    } catch (e) {
      setSaveError(conventionErrorText(e));
    } finally {
      setSaving(false);
    }
  };

  let step = 1;
  const next = () => ++step;
  const title = single ? 'Convenție de consum' : 'Convenție de consum în masă';

  return (
    <Sheet
      open
      onClose={() => { if (!saving) onClose(); }}
      width={640}
      title={title}
      subtitle="Cantitate facturată doar în lunile în care apartamentul nu are citire. O citire reală câștigă întotdeauna."
      footer={
        <div className="cv-footer">
          <span className="cv-footer__count">{chosenText(selected.size)}</span>
          <Button variant="ghost" disabled={saving} onClick={onClose}>Renunță</Button>
          <Button variant="primary" loading={saving} disabled={!enabled} onClick={() => void create()}>{createLabel(k)}</Button>
        </div>
      }
    >
      <div className="cv-sheet">
        {saveError && <InlineError>{saveError}</InlineError>}

        <section className="cv-step" aria-label="Utilitatea">
          <h3 className="cv-step__title">{step} · Utilitatea</h3>
          <Field label="Contor / utilitate">
            <Select options={utilities.map((u) => ({ value: u.id, label: `${u.name} (${u.unit})` }))} value={utilityTypeId} onChange={setUtilityTypeId} />
          </Field>
        </section>

        {!single && (
          <section className="cv-step" aria-label="Apartamentele">
            <h3 className="cv-step__title">{next()} · Apartamentele</h3>
            <div className="cv-filters">
              <Field label="Bloc">
                <Select placeholder="Toate" options={buildings.map((b) => ({ value: b, label: b }))} value={filters.building}
                  onChange={(building) => setFilters((f) => ({ ...f, building, staircase: '' }))} />
              </Field>
              <Field label="Scară">
                <Select placeholder="Toate" options={staircases.map((s) => ({ value: s, label: s }))} value={filters.staircase}
                  onChange={(staircase) => setFilters((f) => ({ ...f, staircase }))} />
              </Field>
              <Field label="Caută">
                <Input placeholder="Nr. ap." value={filters.q} onChange={(e) => setFilters((f) => ({ ...f, q: e.target.value }))} />
              </Field>
            </div>
            <div className="cv-apt-actions">
              <Button size="sm" onClick={() => { setNotice(null); setSelected((prev) => new Set([...prev, ...shownIds])); }}>
                Selectează afișate ({shown.length})
              </Button>
              <Button size="sm" disabled={!states} title="Apartamentele fără citire și fără convenție în luna aleasă, inclusiv cele fără contor" onClick={onlyUnread}>
                Doar cele fără citire
              </Button>
              <Button size="sm" variant="ghost" disabled={selected.size === 0} onClick={() => { setNotice(null); setSelected(new Set()); }}>Șterge selecția</Button>
            </div>
            {notice && <InlineNote>{notice}</InlineNote>}
            {statesError != null && <InlineError>{conventionErrorText(statesError)}</InlineError>}
            <div className="cv-apt-list" role="group" aria-label="Apartamente">
              <div className="cv-apt-row cv-apt-row--head">
                <Checkbox
                  checked={allShown}
                  indeterminate={!allShown && someShown}
                  aria-label="Toate apartamentele afișate"
                  onChange={(on) => setSelected((prev) => {
                    const n = new Set(prev);
                    for (const id of shownIds) if (on) n.add(id); else n.delete(id);
                    return n;
                  })}
                />
                <span>Apartament</span>
                <span>Stare în {fromMonth}</span>
              </div>
              {shown.map((a) => {
                const pill = STATE_PILLS[stateOf(states ?? new Map(), a.id)];
                return (
                  <label key={a.id} className="cv-apt-row">
                    <Checkbox checked={selected.has(a.id)} onChange={(on) => toggle(a.id, on)} />
                    <span>Apartamentul {a.number}{a.staircase ? ` · Scara ${a.staircase.replace(/^scara\s+/i, '')}` : ''}</span>
                    <span>{states ? <StatusPill label={pill.label} tone={pill.tone} /> : <Spinner size={12} />}</span>
                  </label>
                );
              })}
              {shown.length === 0 && <p className="cv-muted">Niciun apartament pentru filtrele alese.</p>}
            </div>
          </section>
        )}

        <section className="cv-step" aria-label="Regula de calcul">
          <h3 className="cv-step__title">{next()} · Regula de calcul</h3>
          <div className="cv-rules" role="radiogroup" aria-label="Regula de calcul">
            {RULES.map((r) => (
              <label key={r.value} className={`cv-rule${ruleType === r.value ? ' cv-rule--on' : ''}`}>
                <input type="radio" name="cv-rule" checked={ruleType === r.value} onChange={() => setRuleType(r.value)} />
                <span className="cv-rule__label">{r.label}</span>
                <span className="cv-rule__hint">{r.hint}</span>
              </label>
            ))}
          </div>
          {ruleType === 'fixed' && (
            <Field label={`Cantitate pe lună (${unit})`} error={values.fixed !== '' ? problems.value : undefined}>
              <Input numeric placeholder="ex. 4" suffix={`${unit} / lună`} value={values.fixed} onChange={(e) => setValues((v) => ({ ...v, fixed: e.target.value }))} />
            </Field>
          )}
          {ruleType === 'per_person' && (
            <Field label={`Cantitate pe persoană (${unit})`} hint="Se înmulțește cu numărul de persoane declarat pentru lună (sau ultima declarație)."
              error={values.per_person !== '' ? problems.value : undefined}>
              <Input numeric placeholder="ex. 3" suffix={`${unit} / persoană / lună`} value={values.per_person} onChange={(e) => setValues((v) => ({ ...v, per_person: e.target.value }))} />
            </Field>
          )}
          {ruleType === 'average' && (
            <Field label="Numărul de luni din medie" hint="Se iau ultimele luni cu citire reală dinainte de fiecare lună facturată; lunile fără citire nu intră în medie."
              error={problems.value}>
              <Input numeric inputMode="numeric" value={values.average} width={120} onChange={(e) => setValues((v) => ({ ...v, average: e.target.value }))} />
            </Field>
          )}
          {ruleType === 'copy_previous' && (
            <InlineNote>Se copiază consumul lunii dinaintea celei de început (citire sau convenție), ca cantitate fixă pentru fiecare apartament. Verifică valorile în previzualizare.</InlineNote>
          )}
        </section>

        <section className="cv-step" aria-label="Perioada">
          <h3 className="cv-step__title">{next()} · Perioada</h3>
          <Field label="De la luna">
            <MonthPicker label="De la luna" value={fromMonth} onChange={setFromMonth} />
          </Field>
          <Field hint="Rămâne valabilă până o încheie administratorul.">
            <Switch checked={openEnded} onChange={setOpenEnded} label="Fără dată de sfârșit" />
          </Field>
          {!openEnded && (
            <Field label="Până la luna (inclusiv)" error={problems.toMonth}>
              <MonthPicker label="Până la luna (inclusiv)" value={toMonth} onChange={setToMonth} />
            </Field>
          )}
        </section>

        <section className="cv-step" aria-label="Motivul și aprobarea">
          <h3 className="cv-step__title">{next()} · Motivul și aprobarea</h3>
          <Field label="Motiv" required hint="Ce justifică convenția (fără contor, contor defect, citire netransmisă) și pe ce se bazează."
            error={reasonTouched || preview != null ? reasonError ?? undefined : undefined}>
            <Input value={reason} maxLength={255} onChange={(e) => setReason(e.target.value)} onBlur={() => { if (reason !== '') setReasonTouched(true); }} />
          </Field>
          <div className="cv-two">
            <Field label="Aprobat de" hint="Hotărârea AGA / comitet, nr. și data">
              <Input placeholder="ex. AGA 12.03.2026" maxLength={255} value={approvedBy} onChange={(e) => setApprovedBy(e.target.value)} />
            </Field>
            <Field label="Data aprobării">
              <DateField value={approvedAt} onChange={setApprovedAt} />
            </Field>
          </div>
          <InlineNote tone="warn">
            De verificat cu contabilul / juristul: convenția trebuie hotărâtă și consemnată de Adunarea Generală (sau comitet, conform regulamentului), iar cantitatea folosită trebuie să rămână justificabilă.
          </InlineNote>
        </section>

        <section className="cv-step" aria-label="Previzualizare">
          <h3 className="cv-step__title">Previzualizare {previewLoading && <Spinner size={12} />}</h3>
          {!request && <p className="cv-muted">Alege utilitatea, apartamentele și regula ca să vezi ce consum rezultă.</p>}
          {request && previewError != null && <InlineError>{conventionErrorText(previewError)}</InlineError>}
          {request && preview && (
            <PreviewTable preview={preview} unit={unit} perPerson={ruleType === 'per_person'} />
          )}
          {request && preview && preview.conflicts > 0 && (
            <div className="cv-conflicts">
              <InlineNote tone="warn">{conflictSentence(preview.conflicts)}</InlineNote>
              <Switch checked={skip} onChange={setSkip} label="Sari peste apartamentele cu conflict" />
            </div>
          )}
        </section>
      </div>
    </Sheet>
  );
}

function PreviewTable({ preview, unit, perPerson }: { preview: Preview; unit: string; perPerson: boolean }) {
  return (
    <div className="cv-preview">
      <div className="cv-preview__scroll">
        <table className="cv-table">
          <thead>
            <tr>
              <th>Apartament</th>
              {perPerson && <th className="num">Pers.</th>}
              <th className="num">Consum ({unit})</th>
              <th>Observații</th>
            </tr>
          </thead>
          <tbody>
            {preview.rows.map((r, i) => (
              <tr key={r.apartment?.id ?? i} className={r.conflict ? 'cv-row--conflict' : undefined}>
                <td>Ap. {r.apartment?.number ?? '—'}</td>
                {perPerson && <td className="num">{formatValue(r.persons)}</td>}
                <td className="num">{formatThree(r.quantity)}</td>
                <td>
                  {r.conflict && <Badge tone="danger">{r.conflict}</Badge>}
                  {r.hasReading && <span className="cv-muted"> are citire în lună: nu se aplică</span>}
                  {r.note && <span className="cv-muted"> {r.note}</span>}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div className="cv-preview__sum">
        <span>{previewSummary(preview)}</span>
        <strong>Total {formatThree(preview.totalQuantity)} {unit} / lună</strong>
      </div>
    </div>
  );
}

