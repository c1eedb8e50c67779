// The entry form of a provider invoice: the fields in order, net/VAT/total both ways, the live
// duplicate check, a new column from the form, the distribution options, every check at once, and the
// save with the service's refusals shown where they belong. A failed save keeps everything typed.
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError } from '../../core/api';
import { MONTH_NAMES } from '../../core/format';
import { Button, DateField, Dialog, Field, Input, MoneyField, Select } from '../../core/toolkit';
import { METHOD_CODES, methodLabel, methodNeedsMeter, type MethodCode } from '../_distribution-shared/methods';
import type { CatalogueState } from '../_distribution-shared/useCatalogue';
import {
  distributionBody,
  distributionChecks,
  distributionFromInvoice,
  EMPTY_DISTRIBUTION,
  isDistributionKey,
  pruneExclusions,
  withSplitOn,
  splitSumOk,
  type DistributionDraft,
} from './distribution.logic';
import { DistributionOptions } from './DistributionOptions';
import { DocumentPicker } from './DocumentPicker';
import { ScanArea, type ScanResult, type ScanState } from './ScanArea';
import { fillFromScan, matchProvider, providerTitle } from './scan.logic';
import {
  attachDocument,
  checkDuplicates,
  createColumn,
  createProvider,
  createInvoice,
  updateInvoice,
  type ColumnOption,
  type Option,
} from './providerInvoices.data';
import {
  draftFromInvoice,
  duplicateLine,
  duplicatesTitle,
  invoiceBody,
  invoiceChecks,
  newDraft,
  VAT_RATES,
  vatText,
  withIssueDate,
  withNet,
  withRate,
  withTotal,
  type Duplicate,
  type FieldErrors,
  type InvoiceDraft,
  type RawInvoice,
  type RegisterPeriod,
} from './providerInvoices.logic';

export interface InvoiceFormProps {
  invoice: RawInvoice | null;
  period: RegisterPeriod;
  providers: readonly Option[];
  columns: readonly ColumnOption[];
  utilityTypes: readonly Option[];
  canConfigure: boolean;
  catalogue: CatalogueState;
  onRetryCatalogue: () => void;
  onColumnCreated: (column: ColumnOption) => void;
  onClose: () => void;
  onSaved: (id: string, title: string) => void;
  /** A save that keeps the form open on the next invoice of a scanned document. */
  onSavedKeepOpen: (title: string) => void;
  onProviderCreated: (provider: Option) => void;
  onOpenDocument: (url: string) => void;
  onToast: (tone: 'ok' | 'warn' | 'error', title: string, text?: string, error?: unknown) => void;
}

const SAVE_FAILED = 'Factura nu a putut fi salvată.';
const AI_HINT = 'Completat de AI — verifică.';

function firstMessages(error: ApiError): FieldErrors {
  const out: FieldErrors = {};
  for (const [k, v] of Object.entries(error.fieldErrors)) if (v[0]) out[k] = v[0];
  return out;
}

export function InvoiceForm(props: InvoiceFormProps) {
  const { invoice, catalogue } = props;
  const editing = invoice !== null;
  const [draft, setDraft] = useState<InvoiceDraft>(() => (invoice ? draftFromInvoice(invoice) : newDraft(props.period)));
  const [dist, setDist] = useState<DistributionDraft>(() => (invoice ? distributionFromInvoice(invoice) : EMPTY_DISTRIBUTION));
  const [sectionOpen, setSectionOpen] = useState(false);
  const [errors, setErrors] = useState<FieldErrors>({});
  const [topMessage, setTopMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [duplicates, setDuplicates] = useState<Duplicate[]>([]);
  const [checking, setChecking] = useState(false);
  const [conflict, setConflict] = useState<Duplicate[] | null>(null);
  const [newColumn, setNewColumn] = useState<{ name: string; method: MethodCode; utility: string; error: string | null; busy: boolean } | null>(null);
  const [scan, setScan] = useState<ScanState>({ status: 'idle' });
  const [aiFields, setAiFields] = useState<ReadonlySet<string>>(new Set());
  const [scanNotes, setScanNotes] = useState<string[]>([]);
  const [documentPath, setDocumentPath] = useState<string | null>(null);
  const [documentFile, setDocumentFile] = useState<File | null>(null);
  const [areaEdited, setAreaEdited] = useState(false);
  const [suggested, setSuggested] = useState(false);
  const duplicateSeq = useRef(0);
  const pruned = useRef(false);

  // Stored exclusions are pruned once against the stored staircases when the catalogue first arrives.
  useEffect(() => {
    if (!editing || pruned.current || catalogue.status !== 'ready') return;
    pruned.current = true;
    setDist((d) => ({ ...d, excluded: pruneExclusions(d.excluded, d.staircaseIds, catalogue.apartments) }));
  }, [catalogue, editing]);

  const runDuplicateCheck = useCallback(
    (d: InvoiceDraft) => {
      if (!d.providerId || !d.number.trim()) {
        setDuplicates([]);
        return;
      }
      const seq = ++duplicateSeq.current;
      setChecking(true);
      void checkDuplicates({
        provider_id: d.providerId,
        invoice_number: d.number.trim(),
        amount_total: d.total,
        issue_date: d.issueDate,
        exclude_id: invoice ? String(invoice.id) : undefined,
      }).then((found) => {
        if (seq !== duplicateSeq.current) return;
        setChecking(false);
        setDuplicates(found);
      });
    },
    [invoice],
  );

  // Every change goes through the latest draft: a field's validity and its value may be reported in the
  // same event, and neither may undo the other.
  const [recheck, setRecheck] = useState(0);
  const change = (fn: (d: InvoiceDraft) => InvoiceDraft, again = false, field?: string) => {
    setDraft(fn);
    if (again) setRecheck((n) => n + 1);
    if (field) setAiFields((set) => (set.has(field) ? new Set([...set].filter((f) => f !== field)) : set));
  };
  const ai = (field: string, hint?: string) => (aiFields.has(field) ? AI_HINT : hint);

  // One invoice of a read document fills the form; the provider is matched or created, and the area
  // follows the provider's last invoice unless the user already chose one.
  const choose = async (result: ScanResult, index: number) => {
    setDocumentPath(result.filePath);
    if (index < 0) return;
    const scanned = result.invoices[index];
    const filled = fillFromScan(latest.current, scanned, props.columns);
    const notes = [...filled.notes];
    const fields = new Set(filled.fields);
    let providerId = matchProvider(props.providers, scanned);
    const name = (scanned.provider_name ?? '').trim();
    if (!providerId && name) {
      const title = providerTitle(name);
      try {
        const created = await createProvider({
          name: title,
          fiscal_code: (scanned.provider_cif ?? '').trim().slice(0, 20) || null,
          iban: (scanned.provider_iban ?? '').replace(/\s+/g, '').slice(0, 34) || null,
          bank_name: (scanned.provider_bank ?? '').trim().slice(0, 100) || null,
        });
        if (created?.id === undefined || created?.id === null) throw new Error('no id');
        providerId = String(created.id);
        props.onProviderCreated({ id: providerId, name: String(created.name ?? title) });
        notes.push(`Furnizorul „${title}” nu exista și a fost creat din factură.`);
      } catch {
        notes.push(`Furnizorul „${title}” nu a putut fi potrivit sau creat: alege-l tu.`);
      }
    }
    if (providerId) fields.add('provider_id');
    setDraft({ ...filled.draft, providerId: providerId ?? filled.draft.providerId });
    setAiFields(fields);
    setScanNotes(notes);
    if (!areaEdited && catalogue.status === 'ready') {
      const known = new Set(catalogue.staircases.map((st) => st.id));
      const stairs = (scanned.suggested_staircase_ids ?? []).map(String).filter((id) => known.has(id));
      const excluded = pruneExclusions((scanned.suggested_excluded_apartment_ids ?? []).map(String), stairs, catalogue.apartments);
      if (stairs.length > 0 || excluded.length > 0) {
        setDist((d) => ({ ...d, staircaseIds: stairs, excluded }));
        setSuggested(true);
      } else if (suggested) {
        setDist((d) => ({ ...d, staircaseIds: [], excluded: [] }));
        setSuggested(false);
      }
    }
    setRecheck((n) => n + 1);
  };
  const latest = useRef(draft);
  latest.current = draft;
  useEffect(() => {
    if (recheck > 0) runDuplicateCheck(latest.current);
  }, [recheck, runDuplicateCheck]);

  const close = () => {
    if (!saving) props.onClose();
  };

  const splitBlocked = !editing && dist.splitOn && !splitSumOk(dist.splits);

  const save = async () => {
    if (saving || splitBlocked) return;
    const found = { ...invoiceChecks(draft), ...distributionChecks(dist, !editing) };
    setErrors(found);
    if (Object.keys(found).length > 0) {
      setTopMessage(null);
      if (Object.keys(found).some(isDistributionKey)) setSectionOpen(true);
      return;
    }
    const body: Record<string, unknown> = {
      ...invoiceBody(draft),
      ...distributionBody(dist, { apartments: catalogue.status === 'ready' ? catalogue.apartments : null, creating: !editing }),
    };
    if (conflict) body.force_duplicate = true;
    if (!invoice && documentPath) body.document_path = documentPath;
    setSaving(true);
    setTopMessage(null);
    try {
      if (invoice) {
        await updateInvoice(String(invoice.id), body);
        if (documentFile) {
          try {
            await attachDocument(String(invoice.id), documentFile);
          } catch (error) {
            // The invoice is saved; only the document failed, and the warning says exactly that.
            props.onToast('warn', `Factura a fost actualizată, dar documentul nu s-a încărcat: ${error instanceof ApiError ? error.message : 'eroare de rețea'}`);
            props.onSaved(String(invoice.id), '');
            return;
          }
        }
        props.onSaved(String(invoice.id), 'Factura furnizorului a fost actualizată.');
      } else {
        const answer = await createInvoice(body);
        const rest = scan.status === 'done' ? scan.result.invoices.filter((_, i) => i !== scan.chosen) : [];
        if (scan.status === 'done' && rest.length > 0) {
          const next = { ...scan.result, invoices: rest };
          props.onSavedKeepOpen(`Factura a fost înregistrată. Mai ai ${rest.length} ${rest.length === 1 ? 'factură' : 'facturi'} din document.`);
          setConflict(null);
          setDuplicates([]);
          setDist((d) => withSplitOn(d, false));
          setScan({ status: 'done', result: next, chosen: 0 });
          void choose(next, 0);
        } else if (Array.isArray(answer)) props.onSaved(String(answer[0]?.id ?? ''), `Factura a fost împărțită în ${answer.length} înregistrări.`);
        else props.onSaved(String(answer?.id ?? ''), 'Factura furnizorului a fost înregistrată.');
      }
    } catch (error) {
      if (error instanceof ApiError && error.status === 422) {
        const fields = firstMessages(error);
        setErrors(fields);
        setTopMessage(error.message);
        if (Object.keys(fields).some(isDistributionKey)) setSectionOpen(true);
      } else if (error instanceof ApiError && error.status === 409) {
        const data = (error.body as { data?: { duplicates?: Duplicate[] } } | null)?.data;
        setConflict(Array.isArray(data?.duplicates) ? data.duplicates : []);
        setTopMessage(error.message);
      } else {
        setTopMessage(error instanceof ApiError ? error.message : SAVE_FAILED);
      }
    } finally {
      setSaving(false);
    }
  };

  const createNewColumn = async () => {
    if (!newColumn || newColumn.busy) return;
    const name = newColumn.name.trim();
    if (!name) {
      setNewColumn({ ...newColumn, error: 'Scrie numele categoriei.' });
      return;
    }
    if (methodNeedsMeter(newColumn.method) && !newColumn.utility) {
      setNewColumn({ ...newColumn, error: 'Alege tipul de contor — fără el, repartizarea pe consum sau pe număr de contoare nu are ce citi.' });
      return;
    }
    setNewColumn({ ...newColumn, busy: true, error: null });
    try {
      const answer = await createColumn({ name, distribution_method: newColumn.method, utility_type_id: newColumn.utility || null });
      if (answer?.id === undefined || answer?.id === null) throw new Error('no id');
      const column = { id: String(answer.id), name: String(answer.name ?? name), method: newColumn.method };
      props.onColumnCreated(column);
      change((d) => ({ ...d, categoryId: column.id }));
      setNewColumn(null);
      props.onToast('ok', 'Categoria a fost creată.', column.name);
    } catch (error) {
      setNewColumn((c) => (c ? { ...c, busy: false } : c));
      props.onToast('error', 'Categoria nu a putut fi creată', undefined, error);
    }
  };

  const thisYear = new Date().getFullYear();
  const years: string[] = [];
  for (let y = thisYear + 1; y >= 2020; y -= 1) years.push(String(y));
  if (draft.year && !years.includes(draft.year)) years.push(draft.year);
  const vat = vatText(draft);
  const saveLabel = conflict ? 'Salvează oricum' : editing ? 'Salvează modificările' : 'Salvează factura';

  return (
    <Dialog
      open
      onClose={close}
      width={760}
      closeOnBackdrop={false}
      title={editing ? 'Editează factura' : 'Adaugă o factură de furnizor'}
      subtitle={editing ? invoice.invoice_number ?? '' : 'Perioada de consum e luna pentru care se repartizează cheltuiala.'}
      onSubmit={() => void save()}
      footer={
        <>
          <Button onClick={close} disabled={saving}>Renunță</Button>
          <Button
            variant="primary"
            type="submit"
            loading={saving}
            disabled={saving || splitBlocked || scan.status === 'busy'}
            title={splitBlocked ? 'Procentele împărțirii trebuie să însumeze 100.' : undefined}
          >
            {saveLabel}
          </Button>
        </>
      }
    >
      <div className="pi-form">
        {editing ? (
          <DocumentPicker
            currentPath={invoice.document_path ?? null}
            onOpenCurrent={invoice.document_url ? () => props.onOpenDocument(String(invoice.document_url)) : null}
            file={documentFile}
            onFile={setDocumentFile}
            disabled={saving || scan.status === 'busy'}
          />
        ) : (
          <ScanArea state={scan} onState={setScan} onChoose={(r, i) => void choose(r, i)} notes={scanNotes} />
        )}
        {topMessage && <p className="pi-error pi-form__top" role="alert">{topMessage}</p>}
        {conflict && (
          <div className="pi-duplicates pi-duplicates--conflict" role="alert">
            {conflict.map((d, i) => <div key={i}>{duplicateLine(d)}</div>)}
            <p>Dacă e într-adevăr o factură nouă, apasă din nou „Salvează oricum”.</p>
          </div>
        )}
        <div className="pi-grid2">
          <Field label="Furnizor" required error={errors.provider_id} hint={ai('provider_id')}>
            <Select
              value={draft.providerId}
              onChange={(providerId) => change((d) => ({ ...d, providerId }), true, 'provider_id')}
              options={props.providers.map((p) => ({ value: p.id, label: p.name }))}
              placeholder="Alege furnizorul"
              disabled={saving || scan.status === 'busy'}
            />
          </Field>
          <Field label="Categorie de cheltuieli" required error={errors.expense_category_id} hint={ai('expense_category_id')}>
            <Select
              value={draft.categoryId}
              onChange={(categoryId) => change((d) => ({ ...d, categoryId }), false, 'expense_category_id')}
              options={props.columns.map((c) => ({ value: c.id, label: c.name }))}
              placeholder="Alege categoria"
              disabled={saving || scan.status === 'busy'}
            />
          </Field>
        </div>
        {props.canConfigure && !newColumn && (
          <button type="button" className="pi-link" onClick={() => setNewColumn({ name: '', method: 'per_apartment', utility: '', error: null, busy: false })}>
            + Categorie nouă
          </button>
        )}
        {newColumn && (
          <div className="pi-newcol">
            <Input
              value={newColumn.name}
              maxLength={255}
              placeholder="Numele categoriei, ex. Interfon"
              aria-label="Numele categoriei"
              onChange={(e) => setNewColumn({ ...newColumn, name: e.target.value, error: null })}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  void createNewColumn();
                }
              }}
            />
            <Select
              value={newColumn.method}
              onChange={(m) => setNewColumn({ ...newColumn, method: m as MethodCode, error: null })}
              options={METHOD_CODES.map((m) => ({ value: m, label: methodLabel(m, 'distribution') }))}
              aria-label="Metoda categoriei"
            />
            {methodNeedsMeter(newColumn.method) && (
              <Select
                value={newColumn.utility}
                onChange={(utility) => setNewColumn({ ...newColumn, utility, error: null })}
                options={props.utilityTypes.map((u) => ({ value: u.id, label: u.name }))}
                placeholder="Alege tipul de contor"
                aria-label="Tipul de contor"
              />
            )}
            <Button size="sm" variant="primary" loading={newColumn.busy} disabled={newColumn.busy} onClick={() => void createNewColumn()}>Creează categoria</Button>
            <Button size="sm" onClick={() => setNewColumn(null)} disabled={newColumn.busy}>Renunță</Button>
            {newColumn.error && <p className="pi-error">{newColumn.error}</p>}
          </div>
        )}
        <Field
          label="Serie și număr factură"
          required
          error={errors.invoice_number}
          hint={checking ? 'Verific dacă există deja…' : ai('invoice_number', 'Seria și numărul se scriu împreună, cum apar pe factură.')}
        >
          <Input
            value={draft.number}
            maxLength={50}
            placeholder="ex. TEB 7 160173"
            disabled={saving || scan.status === 'busy'}
            onChange={(e) => {
              const number = e.target.value;
              change((d) => ({ ...d, number }), false, 'invoice_number');
            }}
            onBlur={() => setRecheck((n) => n + 1)}
          />
        </Field>
        {duplicates.length > 0 && !conflict && (
          <div className="pi-duplicates" role="status">
            <strong>{duplicatesTitle(duplicates.length)}</strong>
            {duplicates.map((d, i) => <div key={i}>{duplicateLine(d)}</div>)}
          </div>
        )}
        <div className="pi-grid2">
          <Field label="Data emiterii" required error={errors.issue_date} hint={ai('issue_date')}>
            <DateField value={draft.issueDate} disabled={saving || scan.status === 'busy'} onChange={(v) => change((d) => withIssueDate(d, v), false, 'issue_date')} />
          </Field>
          <Field label="Data scadenței" hint={ai('due_date', 'Opțional.')} error={errors.due_date}>
            <DateField value={draft.dueDate} min={draft.issueDate || undefined} disabled={saving || scan.status === 'busy'} onChange={(dueDate) => change((d) => ({ ...d, dueDate }), false, 'due_date')} />
          </Field>
          <Field label="Luna de consum" required error={errors.month} hint={ai('month')}>
            <Select value={draft.month} onChange={(month) => change((d) => ({ ...d, month }), false, 'month')} options={MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))} disabled={saving || scan.status === 'busy'} />
          </Field>
          <Field label="Anul de consum" required error={errors.year} hint={ai('year')}>
            <Select value={draft.year} onChange={(year) => change((d) => ({ ...d, year }), false, 'year')} options={years.map((y) => ({ value: y, label: y }))} disabled={saving || scan.status === 'busy'} />
          </Field>
          <Field label="Sumă fără TVA" error={errors.net_amount}>
            <MoneyField
              value={draft.net}
              disabled={saving || scan.status === 'busy'}
              invalid={!!errors.net_amount}
              onValidityChange={(bad) => setDraft((d) => ({ ...d, unreadable: { ...d.unreadable, net: bad } }))}
              onChange={(net) => change((d) => withNet(d, net), true)}
            />
          </Field>
          <Field label="Cotă TVA">
            <Select value={draft.vatRate} onChange={(rate) => change((d) => withRate(d, rate))} options={VAT_RATES.map((r) => ({ value: r, label: `${r}%` }))} disabled={saving || scan.status === 'busy'} />
          </Field>
          <Field label="Total factură" required error={errors.amount_total} hint={ai('amount_total', vat ?? undefined)}>
            <MoneyField
              value={draft.total}
              disabled={saving || scan.status === 'busy'}
              invalid={!!errors.amount_total}
              onValidityChange={(bad) => setDraft((d) => ({ ...d, unreadable: { ...d.unreadable, total: bad } }))}
              onChange={(total) => change((d) => withTotal(d, total), true, 'amount_total')}
            />
          </Field>
          <Field label="Deja plătit" hint="Lasă gol dacă nu s-a plătit nimic." error={errors.amount_paid}>
            <MoneyField
              value={draft.paid}
              disabled={saving || scan.status === 'busy'}
              invalid={!!errors.amount_paid}
              onValidityChange={(bad) => setDraft((d) => ({ ...d, unreadable: { ...d.unreadable, paid: bad } }))}
              onChange={(paid) => change((d) => ({ ...d, paid }))}
            />
          </Field>
        </div>
        <DistributionOptions
          draft={dist}
          onChange={(next) => {
            setDist(next);
            setAreaEdited(true);
          }}
          catalogue={catalogue}
          onRetryCatalogue={props.onRetryCatalogue}
          columns={props.columns}
          categoryId={draft.categoryId}
          total={draft.total}
          year={draft.year}
          month={draft.month}
          editing={editing}
          errors={errors}
          suggested={suggested}
          open={sectionOpen}
          onToggle={setSectionOpen}
          disabled={saving || scan.status === 'busy'}
        />
        <Field label="Observații" hint="Opțional. Rămân la factură și se văd în detalii.">
          <textarea
            className="pi-textarea"
            value={draft.notes}
            rows={3}
            maxLength={5000}
            placeholder="Ex.: plătită parțial, contestată, factură de regularizare…"
            disabled={saving || scan.status === 'busy'}
            onChange={(e) => {
              const notes = e.target.value;
              change((d) => ({ ...d, notes }));
            }}
          />
        </Field>
      </div>
    </Dialog>
  );
}
