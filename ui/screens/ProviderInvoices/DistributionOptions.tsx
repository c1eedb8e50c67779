// "Opțiuni de repartizare" inside the invoice form: area, exclusions, eligible units, months, holding,
// the percentage split on creation and the live preview computed by the service's engine.
import { useEffect, useMemo, useRef, useState } from 'react';
import { ApiError } from '../../core/api';
import { MONTH_NAMES } from '../../core/format';
import { Button, DateField, Field, Icon, InlineNote, Input, Select, Skeleton, Switch } from '../../core/toolkit';
import { ApartmentPicker } from '../_distribution-shared/ApartmentPicker';
import { methodLabel } from '../_distribution-shared/methods';
import { CATALOGUE_ERROR, type CatalogueState } from '../_distribution-shared/useCatalogue';
import {
  completeLastLine,
  isUntouched,
  MAX_SPLIT_LINES,
  monthlyShareText,
  monthsUsed,
  newLine,
  PREVIEW_ERROR,
  PREVIEW_IDLE,
  PREVIEW_LOADING,
  PREVIEW_NOBODY,
  previewBlock,
  previewRequests,
  spanText,
  splitSumOk,
  splitSumText,
  summary,
  toggleStaircase,
  topDistributionErrors,
  wholeAssociation,
  withSplitOn,
  type DistributionDraft,
  type PreviewBlock,
  type SplitLine,
} from './distribution.logic';
import { simulateDistribution, type ColumnOption } from './providerInvoices.data';
import type { FieldErrors } from './providerInvoices.logic';

export interface DistributionOptionsProps {
  draft: DistributionDraft;
  onChange: (next: DistributionDraft) => void;
  catalogue: CatalogueState;
  onRetryCatalogue: () => void;
  columns: readonly ColumnOption[];
  categoryId: string;
  total: number | null;
  year: string;
  month: string;
  editing: boolean;
  errors: FieldErrors;
  suggested: boolean;
  open: boolean;
  onToggle: (open: boolean) => void;
  disabled?: boolean;
}

type PreviewState =
  | { status: 'idle' }
  | { status: 'loading' }
  | { status: 'error'; message: string }
  | { status: 'done'; blocks: PreviewBlock[] };

const PREVIEW_DELAY_MS = 600;

/** The preview: rebuilt on every change while open, asked 600 ms after the last one, older batches dropped. */
function usePreview(requests: ReturnType<typeof previewRequests>, months: number, open: boolean) {
  const [state, setState] = useState<PreviewState>({ status: 'idle' });
  const [retry, setRetry] = useState(0);
  const sequence = useRef(0);
  const key = JSON.stringify(requests);
  useEffect(() => {
    if (!open || !requests) {
      sequence.current += 1;
      setState({ status: 'idle' });
      return;
    }
    const batch = ++sequence.current;
    const ctrl = new AbortController();
    setState({ status: 'loading' });
    const timer = window.setTimeout(() => {
      Promise.all(requests.map((r) => simulateDistribution(r.body, ctrl.signal))).then(
        (answers) => {
          if (batch !== sequence.current) return;
          setState({ status: 'done', blocks: answers.map((a, i) => previewBlock(requests[i].title, a ?? {}, months)) });
        },
        (error) => {
          if (batch !== sequence.current || ctrl.signal.aborted) return;
          setState({ status: 'error', message: error instanceof ApiError ? error.message : PREVIEW_ERROR });
        },
      );
    }, PREVIEW_DELAY_MS);
    return () => {
      window.clearTimeout(timer);
      ctrl.abort();
    };
    // The key stands for the requests; months only change the wording of an answer.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, open, retry]);
  return { state, retry: () => setRetry((n) => n + 1) };
}

export function DistributionOptions(props: DistributionOptionsProps) {
  const { draft, onChange, catalogue, columns, categoryId, total, editing, errors, open, disabled } = props;
  const creating = !editing;
  const ready = catalogue.status === 'ready' ? catalogue : null;
  const apartments = ready?.apartments ?? [];
  const staircases = ready?.staircases ?? [];
  const column = columns.find((c) => c.id === categoryId) ?? null;
  const months = monthsUsed(draft);
  const requests = useMemo(
    () => previewRequests(draft, { categoryId, total, catalogueReady: ready !== null, creating, year: props.year, month: props.month }),
    [draft, categoryId, total, ready, creating, props.year, props.month],
  );
  const preview = usePreview(requests, months, open);
  const [expanded, setExpanded] = useState<number | null>(null);
  const topErrors = topDistributionErrors(errors);
  const hasError = Object.keys(errors).some((k) => k.startsWith('staircase_ids') || k.startsWith('excluded_apartment_ids') || k.startsWith('eligible_units') || k.startsWith('distribution_') || k.startsWith('hold_until') || k.startsWith('splits'));
  const untouched = isUntouched(draft);
  const thisYear = new Date().getFullYear();
  const years: string[] = [];
  for (let y = thisYear + 3; y >= 2020; y -= 1) years.push(String(y));

  const setLine = (i: number, patch: Partial<SplitLine>) =>
    onChange({ ...draft, splits: draft.splits.map((l, k) => (k === i ? { ...l, ...patch } : l)) });

  return (
    <section className={`pi-dist${open ? ' pi-dist--open' : ''}`}>
      <button type="button" className="pi-dist__header" aria-expanded={open} onClick={() => props.onToggle(!open)}>
        <span className="pi-dist__title">Opțiuni de repartizare</span>
        <span className="pi-dist__summary">
          {summary(draft, staircases)}
          {props.suggested && !untouched ? ' · sugerat din ultima factură a furnizorului' : ''}
        </span>
        {hasError && <Icon name="warning" />}
        <Icon name={open ? 'chevronUp' : 'chevronDown'} />
      </button>
      {open && (
        <div className="pi-dist__body">
          {topErrors.length > 0 && (
            <ul className="pi-dist__errors" role="alert">
              {topErrors.map((m) => <li key={m}>{m}</li>)}
            </ul>
          )}
          <div className="pi-dist__method">
            <strong>Metoda de repartizare: </strong>
            {column ? `${methodLabel(column.method, 'invoice')} · după categoria „${column.name}”` : 'Alege categoria de cheltuieli ca să vezi metoda.'}
            <p className="pi-hint">
              Metoda se stabilește pe categorie. Pentru linii proprii pe această factură (pe scară, grup sau sume manuale) deschide-o din Repartizare după ce o salvezi.
            </p>
          </div>

          {catalogue.status === 'ready' ? (
            <>
              <Field label="Scări" hint={draft.staircaseIds.length > 1 ? `Factura se repartizează pe ${draft.staircaseIds.length} scări.` : undefined}>
                <div className="pi-chips" role="group" aria-label="Scări">
                  <button type="button" className="pi-chip" aria-pressed={draft.staircaseIds.length === 0} disabled={disabled} onClick={() => onChange(wholeAssociation(draft))}>
                    Toată asociația
                  </button>
                  {staircases.map((s) => (
                    <button key={s.id} type="button" className="pi-chip" aria-pressed={draft.staircaseIds.includes(s.id)} disabled={disabled} onClick={() => onChange(toggleStaircase(draft, s.id, apartments))}>
                      {s.label}
                    </button>
                  ))}
                </div>
              </Field>
              <Field label="Apartamente excluse" hint="Apartamentele care nu plătesc această cheltuială (de exemplu cele fără branșament)." error={errors.excluded_apartment_ids}>
                <ApartmentPicker apartments={apartments} staircaseIds={draft.staircaseIds} value={draft.excluded} onChange={(excluded) => onChange({ ...draft, excluded })} ariaLabel="Caută apartamente de exclus" disabled={disabled} />
              </Field>
            </>
          ) : catalogue.status === 'error' ? (
            <InlineNote tone="warn">
              {catalogue.message || CATALOGUE_ERROR} Până se încarcă scările și apartamentele, alegerea lor nu se trimite: factura își păstrează repartizarea de acum.{' '}
              <Button size="sm" onClick={props.onRetryCatalogue}>Încearcă din nou</Button>
            </InlineNote>
          ) : (
            <div className="pi-dist__loading"><Skeleton height={28} /><Skeleton height={28} /></div>
          )}

          <div className="pi-grid2">
            <Field label="Unități eligibile" hint="Câte apartamente plătesc cheltuiala; lasă gol pentru toate. Suma se împarte la acest număr." error={errors.eligible_units}>
              <Input value={draft.eligible} inputMode="numeric" placeholder="toate" disabled={disabled} invalid={!!errors.eligible_units} onChange={(e) => onChange({ ...draft, eligible: e.target.value.replace(/\D/g, '') })} />
            </Field>
            <Field label="Repartizare pe luni" hint="1 = o singură lună." error={errors.distribution_months}>
              <Input value={draft.months} inputMode="numeric" maxLength={2} suffix={months === 1 ? 'lună' : 'luni'} disabled={disabled} invalid={!!errors.distribution_months} onChange={(e) => onChange({ ...draft, months: e.target.value.replace(/\D/g, '').slice(0, 2) })} aria-label="Repartizare pe luni" />
            </Field>
            <Field label="Reține până la" hint="Nu intră în repartizare înainte de această dată." error={errors.hold_until}>
              <DateField value={draft.holdUntil} disabled={disabled} onChange={(holdUntil) => onChange({ ...draft, holdUntil })} />
            </Field>
            <Field label=" ">
              <Switch checked={draft.held} disabled={disabled} onChange={(held) => onChange({ ...draft, held })} label="Reține factura (nu o distribui încă)" />
            </Field>
          </div>
          {draft.held && <p className="pi-hint">Factura rămâne înregistrată, dar nu intră în listele de plată până nu o eliberezi.</p>}

          {months > 1 && (
            <div className="pi-grid2">
              <Field label="Prima lună" error={errors.distribution_start_month}>
                <Select
                  value={draft.startMonth}
                  onChange={(startMonth) => onChange({ ...draft, startMonth })}
                  options={[{ value: '', label: 'Luna de consum' }, ...MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))]}
                  disabled={disabled}
                  aria-label="Prima lună"
                />
              </Field>
              <Field label="Primul an" error={errors.distribution_start_year}>
                <Select
                  value={draft.startYear}
                  onChange={(startYear) => onChange({ ...draft, startYear })}
                  options={[{ value: '', label: 'Anul de consum' }, ...years.map((y) => ({ value: y, label: y }))]}
                  disabled={disabled}
                  aria-label="Primul an"
                />
              </Field>
              <p className="pi-hint pi-span">
                {monthlyShareText(total, months)}
                {total ? spanText(draft, props.year, props.month) : ''}
              </p>
            </div>
          )}

          {creating ? (
            <div className="pi-split">
              <Switch checked={draft.splitOn} disabled={disabled} onChange={(on) => onChange(withSplitOn(draft, on))} label="Împarte factura procentual" />
              <p className="pi-hint">Ex.: gaz 20% părți comune, 80% apartamentele branșate. Factura devine câte o înregistrare pe linie.</p>
              {errors.splits && <p className="pi-error" role="alert">{errors.splits}</p>}
              {draft.splitOn && (
                <>
                  {draft.splits.map((l, i) => (
                    <div key={l.key} className="pi-split__line">
                      <div className="pi-split__row">
                        <Input
                          value={l.percent}
                          aria-label={`Procent linia ${i + 1}`}
                          suffix="%"
                          inputMode="decimal"
                          width={110}
                          invalid={!!errors[`splits.${i}.percent`]}
                          disabled={disabled}
                          onChange={(e) => setLine(i, { percent: e.target.value.replace(/[^\d.,]/g, '') })}
                        />
                        <Input
                          value={l.label}
                          maxLength={80}
                          aria-label={`Denumire linia ${i + 1}`}
                          placeholder={i === 0 ? 'Denumire (ex. părți comune)' : 'Denumire (ex. apartamente branșate)'}
                          disabled={disabled}
                          onChange={(e) => setLine(i, { label: e.target.value })}
                        />
                        <Select
                          value={l.categoryId}
                          onChange={(categoryId) => setLine(i, { categoryId })}
                          options={[{ value: '', label: 'Aceeași categorie ca factura' }, ...props.columns.map((c) => ({ value: c.id, label: c.name }))]}
                          aria-label={`Categoria liniei ${i + 1}`}
                          disabled={disabled}
                        />
                        <Button size="sm" variant="ghost" aria-label={`Scoate linia ${i + 1}`} disabled={disabled || draft.splits.length <= 2} onClick={() => onChange({ ...draft, splits: draft.splits.filter((_, k) => k !== i) })} icon={<Icon name="trash" />} />
                      </div>
                      {errors[`splits.${i}.percent`] && <p className="pi-error">{errors[`splits.${i}.percent`]}</p>}
                      {errors[`splits.${i}.label`] && <p className="pi-error">{errors[`splits.${i}.label`]}</p>}
                      {errors[`splits.${i}.expense_category_id`] && <p className="pi-error">{errors[`splits.${i}.expense_category_id`]}</p>}
                      {ready && (
                        <>
                          <button type="button" className="pi-link" onClick={() => setLine(i, { open: !l.open })} aria-expanded={l.open}>
                            Apartamente excluse din această linie{l.excluded.length > 0 ? ` (${l.excluded.length})` : ''}
                          </button>
                          {l.open && (
                            <ApartmentPicker apartments={apartments} staircaseIds={draft.staircaseIds} value={l.excluded} onChange={(excluded) => setLine(i, { excluded })} ariaLabel={`Caută apartamente de exclus din linia ${i + 1}`} disabled={disabled} />
                          )}
                        </>
                      )}
                    </div>
                  ))}
                  <div className="pi-split__sum">
                    <span className={splitSumOk(draft.splits) ? 'pi-ok' : 'pi-warn'} data-testid="split-sum">{splitSumText(draft.splits)}</span>
                    {!splitSumOk(draft.splits) && draft.splits.length >= 2 && (
                      <Button size="sm" variant="ghost" disabled={disabled} onClick={() => onChange({ ...draft, splits: completeLastLine(draft.splits) })}>Completează ultima linie cu restul</Button>
                    )}
                    {draft.splits.length < MAX_SPLIT_LINES && (
                      <Button size="sm" variant="ghost" disabled={disabled} icon={<Icon name="plus" />} onClick={() => onChange({ ...draft, splits: [...draft.splits, newLine()] })}>Adaugă o linie</Button>
                    )}
                  </div>
                </>
              )}
            </div>
          ) : (
            <p className="pi-hint">Împărțirea procentuală în mai multe înregistrări se face doar la adăugarea facturii.</p>
          )}

          <div className="pi-preview" aria-live="polite">
            <h4>Previzualizare</h4>
            {preview.state.status === 'idle' && <p className="pi-hint">{PREVIEW_IDLE}</p>}
            {preview.state.status === 'loading' && <p className="pi-hint">{PREVIEW_LOADING}</p>}
            {preview.state.status === 'error' && (
              <p className="pi-error">
                {preview.state.message} Poți salva oricum.{' '}
                <Button size="sm" onClick={preview.retry}>Încearcă din nou</Button>
              </p>
            )}
            {preview.state.status === 'done' &&
              preview.state.blocks.map((b, i) => (
                <div key={i} className="pi-preview__block" data-testid="preview-block">
                  {b.title && <strong>{b.title}</strong>}
                  {b.empty ? (
                    <p>{PREVIEW_NOBODY}</p>
                  ) : (
                    <>
                      <p>
                        {b.countText} · {b.amountText}
                      </p>
                      {b.estimateText && <p className="pi-hint">{b.estimateText}</p>}
                      {b.differs && (
                        <button type="button" className="pi-link" aria-expanded={expanded === i} onClick={() => setExpanded(expanded === i ? null : i)}>
                          Vezi pe apartamente
                        </button>
                      )}
                      {b.differs && expanded === i && (
                        <ul className="pi-preview__lines">
                          {b.lines.map((line) => <li key={line}>{line}</li>)}
                        </ul>
                      )}
                    </>
                  )}
                </div>
              ))}
          </div>
        </div>
      )}
    </section>
  );
}
