// The side sheets of the register: one unit (view with seven tabs, edit,
// deactivation) and the new unit (form and four-step creation).
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError, errorMessage } from '../../core/api';
import { usePermissions } from '../../core/shell/stores';
import { formatLei, formatQuantity, modShortcut, todayIso } from '../../core/format';
import {
  Badge,
  Button,
  ConfirmDialog,
  Dialog,
  EmptyState,
  Field,
  Icon,
  Input,
  Kbd,
  Sheet,
  Switch,
  Tabs,
  toast,
} from '../../core/toolkit';
import { ApartmentForm } from './ApartmentForm';
import { ApartmentLedger } from './ApartmentLedger';
import { MetersTab } from './MetersTab';
import { PaymentsTab } from './PaymentsTab';
import { OwnersTab } from './OwnersTab';
import { ResidentsTab } from './ResidentsTab';
import { ConventionsPanel } from '../_conventions-shared/ConventionsPanel';
import { creationCalls, deactivateApartment, declarePersons, fetchApartment, updateApartment } from './apartments.data';
import {
  balanceState,
  creationMessage,
  DASH,
  deleteConfirmMatches,
  deleteWarnings,
  formFromRow,
  formsEqual,
  hasErrors,
  mapServiceErrors,
  personsCount,
  placeHeader,
  runCreation,
  typeLabel,
  updateBody,
  validateForm,
  type ApartmentForm as FormValues,
  type ApartmentRecord,
  type ApartmentRow,
  type BuildingOption,
  type FieldErrors,
} from './apartments.logic';

export type SheetTab = 'details' | 'residents' | 'owners' | 'meters' | 'conventions' | 'payments' | 'ledger';

const DISCARD_TITLE = 'Renunți la modificări?';
const DISCARD_TEXT = 'Ai schimbări nesalvate. Dacă închizi acum, ele se pierd.';

/** True while a modal dialog (not a side sheet) is open. */
function dialogOpen(): boolean {
  return document.querySelector('.dv-dialog') !== null;
}

function inEditable(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  return ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName) || el.isContentEditable;
}

/** Ctrl/Cmd+S submits while `active`. */
function useSaveShortcut(active: boolean, save: () => void) {
  const latest = useRef(save);
  latest.current = save;
  useEffect(() => {
    if (!active) return;
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 's') {
        e.preventDefault();
        latest.current();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}

function errorsFrom(error: unknown): { fields: FieldErrors; general: string | null } {
  if (error instanceof ApiError && error.status === 422) {
    const body = error.body as { errors?: unknown } | null;
    return mapServiceErrors(body?.errors, error.message);
  }
  return { fields: {}, general: errorMessage(error) };
}

// ---------------------------------------------------------------------------

export interface ApartmentSheetProps {
  row: ApartmentRow;
  position: number;
  count: number;
  canWrite: boolean;
  rows: ApartmentRow[];
  structure: BuildingOption[];
  onClose: () => void;
  onNavigate: (delta: -1 | 1) => void;
  onSaved: (record: ApartmentRecord) => void;
  onDeleted: (id: string) => void;
  onPaperless: (row: ApartmentRow, value: boolean) => void;
  initialTab?: SheetTab;
}

export function ApartmentSheet(props: ApartmentSheetProps) {
  const { row, position, count, canWrite, rows, structure, onClose, onNavigate, onSaved, onDeleted, onPaperless } = props;
  const [tab, setTab] = useState<SheetTab>(props.initialTab ?? 'details');
  const { gate } = usePermissions();
  // Meter actions need both the register's write access and the permission to manage meters.
  const canManageMeters = canWrite && gate.can('meters.manage');
  const [editing, setEditing] = useState(false);
  const [initial, setInitial] = useState<FormValues | null>(null);
  const [form, setForm] = useState<FormValues | null>(null);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [general, setGeneral] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [pending, setPending] = useState<(() => void) | null>(null);
  const [deleting, setDeleting] = useState(false);

  // Opening another unit resets the sheet to viewing its details.
  useEffect(() => {
    setTab(props.initialTab ?? 'details');
    setEditing(false);
    setForm(null);
    setInitial(null);
    setErrors({});
    setGeneral(null);
  }, [row.id]); // eslint-disable-line react-hooks/exhaustive-deps

  // The residents tab reports an open person form with changes; leaving asks first, as for the unit's form.
  const [peopleDirty, setPeopleDirty] = useState(false);
  const dirty = (editing && form !== null && initial !== null && !formsEqual(form, initial)) || (tab === 'residents' && peopleDirty);
  const refreshUnit = useCallback(() => {
    fetchApartment(row.id).then(onSaved, (error) => toast.error(error, 'Nu am putut reîmprospăta apartamentul'));
  }, [row.id, onSaved]);
  const guard = (action: () => void) => {
    if (dirty) setPending(() => action);
    else action();
  };

  const startEdit = () => {
    if (!canWrite) return;
    const start = formFromRow(row, structure);
    setInitial(start);
    setForm(start);
    setErrors({});
    setGeneral(null);
    setEditing(true);
  };

  const save = async () => {
    if (!form || !initial || saving) return;
    const found = validateForm(form, { rows, selfId: row.id, adding: false, hasBuildings: structure.length > 0 });
    setErrors(found);
    setGeneral(null);
    if (hasErrors(found)) return;
    setSaving(true);
    try {
      await updateApartment(row.id, updateBody(form));
    } catch (error) {
      const mapped = errorsFrom(error);
      setErrors(mapped.fields);
      setGeneral(mapped.general);
      setSaving(false);
      return;
    }
    const failed: string[] = [];
    const persons = personsCount(form);
    if (form.persons.trim() && form.persons.trim() !== initial.persons.trim() && persons !== null) {
      await declarePersons(row.id, persons).catch(() => failed.push('persoanele declarate'));
    }
    const number = form.number.trim();
    try {
      onSaved(await fetchApartment(row.id));
    } catch (error) {
      toast.error(error, 'Nu am putut reîmprospăta apartamentul');
    }
    setSaving(false);
    setEditing(false);
    if (failed.length) {
      toast.warn(`Apartamentul ${number} a fost salvat, dar nu s-au salvat: ${failed.join(', ')}. Completează-le din fișa lui.`);
    } else {
      toast.ok(`Apartamentul ${number} a fost salvat.`);
    }
  };

  useSaveShortcut(editing, () => void save());

  // "e" edits, Delete deletes, unless typing or a dialog is open.
  useEffect(() => {
    if (!canWrite) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.metaKey || e.altKey || inEditable(e.target) || dialogOpen()) return;
      if (!editing && e.key.toLowerCase() === 'e') {
        e.preventDefault();
        startEdit();
      } else if (!editing && e.key === 'Delete') {
        e.preventDefault();
        setDeleting(true);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  const state = balanceState(row.balance);
  const subtitle = `${typeLabel(row.type)} · ${placeHeader(row.buildingName, row.staircaseName)}`;

  const viewFooter = (
    <div className="apt-sheet-foot">
      <span className="apt-sheet-foot__pos">{position + 1} din {count}</span>
      <div className="apt-sheet-foot__nav">
        <Button size="sm" icon={<Icon name="chevronLeft" />} disabled={position <= 0} onClick={() => guard(() => onNavigate(-1))}>
          Anteriorul
        </Button>
        <Button size="sm" iconEnd={<Icon name="chevronRight" />} disabled={position >= count - 1} onClick={() => guard(() => onNavigate(1))}>
          Următorul
        </Button>
      </div>
    </div>
  );
  const editFooter = (
    <div className="apt-sheet-foot">
      <span />
      <div className="apt-sheet-foot__nav">
        <Button onClick={() => guard(() => setEditing(false))} disabled={saving}>Renunță</Button>
        <Button variant="primary" loading={saving} onClick={() => void save()}>
          Salvează <Kbd>{modShortcut('S')}</Kbd>
        </Button>
      </div>
    </div>
  );

  return (
    <>
      <Sheet
        open
        width={560}
        onClose={() => guard(onClose)}
        title={editing ? `Editează apartamentul ${row.number}` : `Apartamentul ${row.number}`}
        subtitle={subtitle}
        actions={
          canWrite && !editing ? (
            <>
              <Button size="sm" icon={<Icon name="edit" />} onClick={startEdit}>Editează <Kbd>E</Kbd></Button>
              <Button size="sm" variant="ghost" icon={<Icon name="trash" />} title="Șterge apartamentul (Del)" onClick={() => setDeleting(true)}>
                Șterge
              </Button>
            </>
          ) : undefined
        }
        footer={editing ? editFooter : viewFooter}
      >
        {editing && form ? (
          <ApartmentForm
            value={form}
            onChange={setForm}
            errors={errors}
            general={general}
            adding={false}
            structure={structure}
            disabled={saving}
            extra={
              <Button size="sm" variant="ghost" onClick={() => guard(() => { setEditing(false); setTab('meters'); })}>
                Contoare
              </Button>
            }
          />
        ) : (
          <>
            <div className={`apt-sheet-balance apt-sheet-balance--${state}`}>
              <span className="apt-sheet-balance__label">
                {state === 'debt' ? 'Restanță către asociație' : state === 'credit' ? 'Credit în favoarea proprietarului' : 'Sold'}
              </span>
              <span className="apt-sheet-balance__value">
                {formatLei(Math.abs(row.balance))}
                {state === 'settled' && <> <Badge tone="ok">La zi</Badge></>}
              </span>
            </div>
            <div className="apt-sheet-tabs">
              <Tabs<SheetTab>
                ariaLabel="Fișa apartamentului"
                value={tab}
                onChange={(next) => guard(() => setTab(next))}
                tabs={[
                  { value: 'details', label: 'Detalii' },
                  { value: 'residents', label: 'Locatari', count: row.activeResidents },
                  { value: 'owners', label: 'Proprietari' },
                  { value: 'meters', label: 'Contoare' },
                  { value: 'conventions', label: 'Convenții' },
                  { value: 'payments', label: 'Plăți și fonduri' },
                  { value: 'ledger', label: 'Fișa de cont' },
                ]}
              />
            </div>
            {tab === 'details' && <DetailsTab row={row} canWrite={canWrite} onPaperless={onPaperless} />}
            {tab === 'ledger' && <ApartmentLedger apartmentId={row.id} />}
            {tab === 'residents' && (
              <ResidentsTab
                apartmentId={row.id}
                apartmentNumber={row.number}
                canWrite={canWrite}
                onDirtyChange={setPeopleDirty}
                onChanged={refreshUnit}
              />
            )}
            {tab === 'owners' && <OwnersTab apartmentId={row.id} canWrite={canWrite} onChanged={refreshUnit} />}
            {tab === 'meters' && <MetersTab apartmentId={row.id} apartmentNumber={row.number} canManage={canManageMeters} />}
            {tab === 'payments' && <PaymentsTab apartmentId={row.id} />}
            {tab === 'conventions' && (
              <ConventionsPanel
                apartment={{ id: row.id, number: row.number, building: row.buildingName === DASH ? null : row.buildingName, staircase: row.staircaseName === DASH ? null : row.staircaseName, active: true }}
                canWrite={canWrite && gate.can('billing.configure')}
              />
            )}
            {!['details', 'ledger', 'residents', 'owners', 'meters', 'payments', 'conventions'].includes(tab) && (
              <EmptyState
                title="În curând"
                description="Secțiunea aceasta se deschide într-o versiune următoare a aplicației."
              />
            )}
          </>
        )}
      </Sheet>
      <ConfirmDialog
        open={pending !== null}
        title={DISCARD_TITLE}
        message={DISCARD_TEXT}
        tone="warn"
        confirmLabel="Renunță la modificări"
        cancelLabel="Continuă editarea"
        onClose={() => setPending(null)}
        onConfirm={() => {
          const action = pending;
          setPending(null);
          setEditing(false);
          action?.();
        }}
      />
      {deleting && (
        <DeleteDialog
          row={row}
          onClose={() => setDeleting(false)}
          onDeleted={() => {
            setDeleting(false);
            onDeleted(row.id);
          }}
        />
      )}
    </>
  );
}

function DetailsTab({ row, canWrite, onPaperless }: { row: ApartmentRow; canWrite: boolean; onPaperless: (row: ApartmentRow, v: boolean) => void }) {
  const rec = row.record;
  const address = rec.building?.address ?? null;
  return (
    <div>
      <dl className="apt-details">
        <dt>Tip</dt>
        <dd>{typeLabel(row.type)}</dd>
        <dt>Etaj</dt>
        <dd>{row.floorText}</dd>
        <dt>Camere</dt>
        <dd>{row.roomsText}</dd>
        <dt>Suprafață utilă</dt>
        <dd>{row.surface > 0 ? `${formatQuantity(row.surface)} m²` : '—'}</dd>
        <dt>Cotă-parte</dt>
        <dd>{row.sharesText}</dd>
        <dt>Persoane declarate</dt>
        <dd>{row.personsText}</dd>
        <dt>Bloc</dt>
        <dd>{row.buildingName}</dd>
        <dt>Scară</dt>
        <dd>{row.staircaseName}</dd>
        {address && (
          <>
            <dt>Adresă</dt>
            <dd>{address}</dd>
          </>
        )}
      </dl>
      <div className="apt-marks">
        {rec.is_active === false && <Badge tone="neutral">Inactiv</Badge>}
        {rec.is_exempt === true && <Badge tone="info">{rec.exempt_reason ? `Exemptat: ${rec.exempt_reason}` : 'Exemptat'}</Badge>}
        {rec.hot_water_disconnected === true && <Badge tone="warn">Debranșat apă caldă</Badge>}
        {rec.heating_disconnected === true && <Badge tone="warn">Debranșat căldură</Badge>}
        {!canWrite && row.paperless && <Badge tone="info">Fluturaș doar online</Badge>}
      </div>
      {canWrite && (
        <Field hint="Apartamentul nu mai e inclus implicit în lotul de fluturași tipăriți.">
          <Switch checked={row.paperless} onChange={(v) => onPaperless(row, v)} label="Fluturaș doar online (fără hârtie)" />
        </Field>
      )}
      <p className="apt-note">Contoarele nu fac parte din răspunsul acestui endpoint; se citesc din modulul de contoare.</p>
    </div>
  );
}

function DeleteDialog({ row, onClose, onDeleted }: { row: ApartmentRow; onClose: () => void; onDeleted: () => void }) {
  const [typed, setTyped] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ok = deleteConfirmMatches(typed, row.number);
  const submit = async () => {
    if (!ok || busy) return;
    setBusy(true);
    setError(null);
    try {
      await deactivateApartment(row.id);
      toast.ok(`Apartamentul ${row.number} a fost dezactivat.`);
      onDeleted();
    } catch (err) {
      setError(errorMessage(err, 'Apartamentul nu a putut fi șters.'));
      setBusy(false);
    }
  };
  const warnings = deleteWarnings(row);
  return (
    <Dialog
      open
      tone="danger"
      title={`Ștergi apartamentul ${row.number}?`}
      onClose={() => { if (!busy) onClose(); }}
      onSubmit={() => void submit()}
      footer={
        <>
          <Button onClick={onClose} disabled={busy}>Renunță</Button>
          <Button type="submit" variant="danger" disabled={!ok} loading={busy}>Șterge apartamentul</Button>
        </>
      }
    >
      <p style={{ marginTop: 0 }}>
        Serviciul doar dezactivează apartamentul: dispare din listă, din statistici și din repartizarea cheltuielilor, deci
        suprafața și cota lui ies din totaluri, iar ceilalți vor plăti altfel. Facturile, chitanțele și contoarele nu se
        șterg, dar nu mai pot fi urmărite din aplicație. Apartamentul nu poate fi reactivat din aplicație.
      </p>
      {warnings.length > 0 && (
        <ul className="apt-delete-lines">
          {warnings.map((w) => <li key={w}>{w}</li>)}
        </ul>
      )}
      <Field label={`Scrie „${row.number}” ca să confirmi`} error={error ?? undefined}>
        <Input value={typed} onChange={(e) => setTyped(e.target.value)} autoFocus />
      </Field>
    </Dialog>
  );
}

// ---------------------------------------------------------------------------

export interface NewApartmentSheetProps {
  initial: FormValues;
  rows: ApartmentRow[];
  structure: BuildingOption[];
  onClose: () => void;
  onCreated: (record: ApartmentRecord | null, id: string, ownerFailed: boolean) => void;
}

export function NewApartmentSheet({ initial, rows, structure, onClose, onCreated }: NewApartmentSheetProps) {
  const [form, setForm] = useState<FormValues>(initial);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [general, setGeneral] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [confirmLeave, setConfirmLeave] = useState(false);
  const dirty = !formsEqual(form, initial);

  const save = async () => {
    if (saving) return;
    const found = validateForm(form, { rows, adding: true, hasBuildings: structure.length > 0 });
    setErrors(found);
    setGeneral(null);
    if (hasErrors(found)) return;
    setSaving(true);
    let result;
    try {
      result = await runCreation(creationCalls, form, todayIso());
    } catch (error) {
      const mapped = errorsFrom(error);
      setErrors(mapped.fields);
      setGeneral(mapped.general);
      setSaving(false);
      return;
    }
    let record: ApartmentRecord | null = null;
    try {
      record = await fetchApartment(result.id);
    } catch (error) {
      toast.error(error, 'Nu am putut reîmprospăta apartamentul');
    }
    const message = creationMessage(form.number.trim(), result.failed);
    if (message.tone === 'ok') toast.ok(message.text);
    else toast.warn(message.text);
    onCreated(record, result.id, result.failed.includes('proprietarul'));
  };

  useSaveShortcut(true, () => void save());

  return (
    <>
      <Sheet
        open
        width={520}
        title="Apartament nou"
        subtitle="Blocul și numărul sunt obligatorii; restul se poate completa și mai târziu."
        onClose={() => (dirty ? setConfirmLeave(true) : onClose())}
        footer={
          <div className="apt-sheet-foot">
            <span />
            <div className="apt-sheet-foot__nav">
              <Button onClick={() => (dirty ? setConfirmLeave(true) : onClose())} disabled={saving}>Renunță</Button>
              <Button variant="primary" loading={saving} onClick={() => void save()}>
                Adaugă apartamentul <Kbd>{modShortcut('S')}</Kbd>
              </Button>
            </div>
          </div>
        }
      >
        <ApartmentForm value={form} onChange={setForm} errors={errors} general={general} adding structure={structure} disabled={saving} />
      </Sheet>
      <ConfirmDialog
        open={confirmLeave}
        title={DISCARD_TITLE}
        message={DISCARD_TEXT}
        tone="warn"
        confirmLabel="Renunță la modificări"
        cancelLabel="Continuă editarea"
        onClose={() => setConfirmLeave(false)}
        onConfirm={() => {
          setConfirmLeave(false);
          onClose();
        }}
      />
    </>
  );
}
