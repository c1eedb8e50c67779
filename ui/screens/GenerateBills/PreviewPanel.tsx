// "Previzualizare pe apartamente": the simulations' progress, the grid of
// amounts per apartment and the list of simulations with their problems.
import { useMemo, useState } from 'react';
import { countWithDe, formatLei, formatMoney, formatMoneyOrDash, pluralRo } from '../../core/format';
import {
  Badge,
  Button,
  DataTable,
  EmptyState,
  ErrorState,
  Panel,
  SearchField,
  type Column,
} from '../../core/toolkit';
import { methodLabel, scopeLabel } from '../_distribution-shared/methods';
import { filterPreviewRows, lineHasProblem, type Preview, type PreviewRow } from './generateBills.logic';

export type PreviewState =
  | { kind: 'none' }
  | { kind: 'running'; done: number; total: number }
  | { kind: 'error'; error: unknown }
  | { kind: 'ready'; preview: Preview };

const SCOPES: Record<string, string> = {
  association: 'Toată asociația',
  building: 'Bloc',
  staircase: 'Scară',
  section: 'Tronson',
  group: 'Grup',
  apartments: 'Listă de apartamente',
};

function scopeText(code: string): string {
  return SCOPES[code] ?? (scopeLabel(code) || code);
}

interface Props {
  state: PreviewState;
  simulations: number;
  onRun: () => void;
}

export function PreviewPanel({ state, simulations, onRun }: Props) {
  const [search, setSearch] = useState('');
  const [linesOpen, setLinesOpen] = useState(false);
  const preview = state.kind === 'ready' ? state.preview : null;
  const rows = useMemo(() => (preview ? filterPreviewRows(preview.rows, search) : []), [preview, search]);

  const columns: Column<PreviewRow>[] = useMemo(() => {
    const t = preview?.totals;
    return [
      { key: 'number', header: 'Apartament', shortLabel: 'Ap.', identity: true, width: 110, sample: 'Apartament', sortValue: (r) => r.number, cell: (r) => r.number, footer: 'Total' },
      { key: 'building', header: 'Bloc', width: 110, priority: 'low', sortValue: (r) => r.building, cell: (r) => r.building },
      { key: 'staircase', header: 'Scară', width: 80, priority: 'normal', sortValue: (r) => r.staircase, cell: (r) => r.staircase },
      { key: 'expenses', header: 'Cheltuieli', shortLabel: 'Chelt.', headerTitle: 'Cheltuieli repartizate', numeric: true, width: 100, sample: '9.999,99', sortValue: (r) => r.expenses, cell: (r) => formatMoney(r.expenses), footer: t ? formatMoney(t.expenses) : null },
      { key: 'repair', header: 'Fond reparații', shortLabel: 'F. rep.', numeric: true, width: 110, sample: '999,99', priority: 'normal', sortValue: (r) => r.repair, cell: (r) => formatMoneyOrDash(r.repair), footer: t ? formatMoney(t.repair) : null },
      { key: 'rolling', header: 'Fond rulment', shortLabel: 'F. rul.', numeric: true, width: 110, sample: '999,99', priority: 'normal', sortValue: (r) => r.rolling, cell: (r) => formatMoneyOrDash(r.rolling), footer: t ? formatMoney(t.rolling) : null },
      {
        key: 'carried', header: 'Restanță', shortLabel: 'Rest.', headerTitle: 'Restanță reportată', numeric: true, width: 100, sample: '9.999,99', priority: 'high',
        sortValue: (r) => r.carried, cell: (r) => formatMoneyOrDash(r.carried), cellTone: (r) => (r.carried !== 0 ? 'danger' : null), footer: t ? formatMoney(t.carried) : null,
      },
      {
        key: 'penalties', header: 'Penalizări', shortLabel: 'Pen.', headerTitle: 'Penalizări active azi. Informativ: nu intră în totalul de mai jos.', numeric: true, width: 100, sample: '999,99', priority: 'normal',
        sortValue: (r) => r.penalties, cell: (r) => formatMoneyOrDash(r.penalties), footer: t ? formatMoney(t.penalties) : null,
      },
      { key: 'total', header: 'Total de plată', shortLabel: 'Total', numeric: true, width: 120, grow: true, sample: '99.999,99', sortValue: (r) => r.total, cell: (r) => formatMoney(r.total), footer: t ? formatMoney(t.total) : null },
    ];
  }, [preview]);

  let body;
  if (state.kind === 'none') {
    body = (
      <EmptyState
        title="Previzualizarea nu e calculată"
        description={simulations === 0
          ? 'Nu există nicio repartizare de simulat pentru luna aleasă.'
          : `Se vor cere ${countWithDe(simulations, 'repartizare', 'repartizări')} de la server, fără să se salveze nimic.`}
        actions={simulations > 0 ? <Button variant="primary" onClick={onRun}>Calculează previzualizarea</Button> : undefined}
      />
    );
  } else if (state.kind === 'running') {
    const pct = state.total > 0 ? Math.round((state.done / state.total) * 100) : 0;
    body = (
      <div className="gb-progress" role="status">
        <span>Se calculează repartizarea… {state.done} din {state.total}</span>
        <span className="gb-progress__bar" aria-hidden="true"><span style={{ width: `${pct}%` }} /></span>
      </div>
    );
  } else if (state.kind === 'error') {
    body = <ErrorState title="Previzualizarea nu s-a putut calcula" error={state.error} onRetry={onRun} />;
  } else {
    const p = state.preview;
    const problems = p.lines.filter(lineHasProblem).length;
    body = (
      <div className="gb-preview">
        <div className="gb-preview__bar">
          <SearchField value={search} onChange={setSearch} placeholder="Apartament, bloc, scară…" ariaLabel="Caută în previzualizare" />
          <span className="gb-dim">{rows.length}/{p.rows.length} apartamente</span>
          <strong>Total estimat {formatLei(p.totals.total)}</strong>
          {p.totals.unallocated >= 0.01 && <Badge tone="warn">{formatMoney(p.totals.unallocated)} lei nealocați</Badge>}
          {p.estimates && <Badge tone="info">Conține estimări pe consum</Badge>}
        </div>
        {rows.length === 0 ? (
          <EmptyState
            title="Niciun apartament nu trece de căutare"
            description="Șterge textul din câmpul de căutare ca să vezi toate rândurile."
            actions={<Button onClick={() => setSearch('')}>Șterge căutarea</Button>}
          />
        ) : (
          <DataTable
            rows={rows}
            columns={columns}
            rowKey={(r) => r.id}
            defaultSort={{ key: 'number', dir: 'asc' }}
            frozenFirstColumn
            secondaryRow
            footer
            ariaLabel="Previzualizarea listelor de plată pe apartamente"
            className="gb-grid"
          />
        )}
        <details className="gb-lines" open={linesOpen} onToggle={(e) => setLinesOpen((e.target as HTMLDetailsElement).open)}>
          <summary>
            Repartizările cerute serverului ({p.lines.length}){problems > 0 ? ` · ${problems} cu probleme` : ''}
          </summary>
          <ul>
            {p.lines.map((l) => (
              <li key={l.key} className={lineHasProblem(l) ? 'gb-line gb-line--problem' : 'gb-line'}>
                <div className="gb-line__main">
                  <strong>{l.label}</strong>
                  <span className="gb-dim">{methodLabel(l.method)} · {scopeText(l.scope)}</span>
                  {l.fund === 'repair' && <Badge>fond reparații</Badge>}
                  {l.fund === 'rolling' && <Badge>fond rulment</Badge>}
                  {l.estimate && <Badge tone="info">estimare</Badge>}
                </div>
                <span className="gb-num">{formatMoney(l.allocated)}</span>
                {l.error ? (
                  <span className="gb-line__note gb-danger">{l.error}</span>
                ) : l.unallocated >= 0.01 ? (
                  <span className="gb-line__note gb-warn">
                    {formatMoney(l.unallocated)} lei nu au ajuns pe niciun apartament (consum sau suprafață pentru spații din afara asociației, ori apartamente exceptate).
                  </span>
                ) : null}
              </li>
            ))}
          </ul>
        </details>
        <p className="gb-dim gb-preview__note">
          Previzualizarea adună repartizările cerute serverului și restanța lunii precedente. Salariile sunt în panoul „Personal în lista lunii”, ca sumă, nu pe apartament.{' '}
          <strong>Nu</strong> poate include deconturile aprobate, contoarele pasante, penalizările reportate și avansul deja încasat: pentru ele nu există rută de simulare, iar cifrele apar abia pe lista generată. Coloanele pe consum sunt estimări cât timp mai lipsesc indexuri.
          {p.unmatchedCarried > 0
            ? ` ${countWithDe(p.unmatchedCarried, 'restanță', 'restanțe')} din luna precedentă ${pluralRo(p.unmatchedCarried, 'n-a putut fi legată', 'n-au putut fi legate', 'n-au putut fi legate')} de un apartament (lista nu trimite apartamentul, iar numărul lipsește sau se repetă pe mai multe scări).`
            : ''}
        </p>
      </div>
    );
  }

  return (
    <Panel title="Previzualizare pe apartamente" subtitle="Cifrele vin de la motorul serverului, o repartizare pe linie. Nimic nu se salvează.">
      {body}
    </Panel>
  );
}
