// One apartment's consumption: its meters, the months to check, one chart per utility and the
// readings table. Each read fails on its own, and "Reîncarcă" reads again only what failed.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useLoad } from '../../core/data';
import { countWithDe, formatLei } from '../../core/format';
import {
  Badge, Button, DataTable, EmptyState, ErrorState, FilterBar, Icon, Page, PageHeader, Select, SkeletonCards, SkeletonTable,
  StatusPill, type Column,
} from '../../core/toolkit';
import { fetchSheetApartments, fetchUtilityOptions } from '../_conventions-shared/conventions.data';
import { formatThree, formatValue } from '../_conventions-shared/conventions.logic';
import {
  apartmentOptions, DEFAULT_PERIOD, firstApartment, meterCards, PERIODS, readHistory, seriesCards, sourcePill, SUSPICION_LABELS,
  suspiciousRows, utilityOptions, type HistoryRow, type MeterCard, type SeriesCard,
} from './consumptions.logic';
import { fetchHistory, fetchMeters } from './consumptions.data';

const sumText = (rows: readonly HistoryRow[]): string => {
  const byUnit = new Map<string, number>();
  for (const r of rows) byUnit.set(r.unit, (byUnit.get(r.unit) ?? 0) + r.consumption);
  return [...byUnit].map(([unit, total]) => `${formatThree(total)} ${unit}`).join(' · ') || '—';
};

export function HistoryView({ modeSwitch }: { modeSwitch: ReactNode }) {
  const apartments = useLoad((signal) => fetchSheetApartments(signal), []);
  const types = useLoad((signal) => fetchUtilityOptions(signal), []);
  const [apartmentId, setApartmentId] = useState<string | null>(null);
  const [utility, setUtility] = useState('');
  const [period, setPeriod] = useState<string>(DEFAULT_PERIOD);

  useEffect(() => {
    if (apartmentId == null && apartments.data) setApartmentId(firstApartment(apartments.data));
  }, [apartments.data, apartmentId]);

  const meters = useLoad(async (signal) => ({ id: apartmentId, raws: await fetchMeters(apartmentId!, signal) }), [apartmentId], { enabled: apartmentId != null });
  const history = useLoad(
    async (signal) => ({ id: apartmentId, period, rows: readHistory(await fetchHistory(apartmentId!, period, signal)) }),
    [apartmentId, period],
    { enabled: apartmentId != null },
  );

  const typeMap = useMemo(() => new Map((types.data ?? []).map((t) => [t.id, t])), [types.data]);
  const cards: MeterCard[] = useMemo(
    () => (meters.data && meters.data.id === apartmentId ? meterCards(meters.data.raws, typeMap) : []),
    [meters.data, apartmentId, typeMap],
  );
  const current = history.data && history.data.id === apartmentId && history.data.period === period ? history.data.rows : null;
  const allRows = current ?? [];
  const rows = useMemo(() => (utility ? allRows.filter((r) => r.utility === utility) : allRows), [allRows, utility]);
  const shownMeters = utility ? cards.filter((m) => m.utility === utility) : cards;
  const suspicious = useMemo(() => suspiciousRows(rows), [rows]);
  const series = useMemo(() => seriesCards(rows, cards), [rows, cards]);
  const utilities = useMemo(() => utilityOptions(allRows, cards), [allRows, cards]);
  const chosen = apartments.data?.find((a) => a.id === apartmentId) ?? null;

  const loads = [apartments, types, meters, history];
  const failed = loads.find((l) => l.status === 'error');
  const retry = () => loads.forEach((l) => l.status === 'error' && l.reload());
  const loading = apartments.data == null || (apartmentId != null && (current == null || meters.data?.id !== apartmentId || types.data == null));

  const columns: Column<HistoryRow>[] = [
    {
      key: 'period', label: 'Perioadă', width: 134, grow: true, identity: true, sortValue: (r) => r.order,
      cell: (r) => (
        <span className="cs-period">
          {r.label}
          {r.suspicion && <span className="cs-flag" title={r.suspicion.message} aria-label={r.suspicion.message}><Icon name="warning" size={14} /></span>}
        </span>
      ),
    },
    { key: 'utility', label: 'Contor', width: 134, grow: true, sortValue: (r) => r.utility, cell: (r) => <span title={r.generic ? `${r.utility} — contor fără nume` : r.utility}>{r.utility}</span> },
    { key: 'previous', label: 'Index vechi', width: 106, numeric: true, sortValue: (r) => r.previous ?? -Infinity, cell: (r) => formatThree(r.previous) },
    {
      key: 'current', label: 'Index nou', width: 106, numeric: true, sortValue: (r) => r.current ?? -Infinity, cell: (r) => formatThree(r.current),
      cellTone: (r) => (r.suspicion?.kind === 'decrease' ? 'danger' : null),
    },
    {
      key: 'consumption', label: 'Consum', width: 126, numeric: true, sortValue: (r) => r.consumption, cell: (r) => `${formatThree(r.consumption)} ${r.unit}`,
      cellTone: (r) => (r.suspicion && r.suspicion.kind !== 'decrease' ? 'warn' : null),
      footer: sumText(rows),
    },
    {
      key: 'average', label: 'Media bloc', width: 112, numeric: true, sortValue: (r) => r.average ?? -Infinity,
      headerTitle: 'Consumul mediu al unui apartament din bloc, pe aceeași lună și același tip de contor',
      cell: (r) => (r.average == null ? '—' : (
        <span title={`Calculată pe ${countWithDe(r.apartmentCount, 'apartament', 'apartamente')}`}>{formatThree(r.average)}</span>
      )),
    },
    { key: 'source', label: 'Sursă', width: 106, grow: true, sortValue: (r) => sourcePill(r.source).label, cell: (r) => <StatusPill {...sourcePill(r.source)} /> },
    {
      key: 'cost', label: 'Cost est.', width: 116, numeric: true, headerTitle: 'Consum × tariful categoriei de cheltuială, când e configurat',
      sortValue: (r) => (r.tariff != null && r.tariff > 0 ? r.cost ?? 0 : -1),
      cell: (r) => (r.tariff != null && r.tariff > 0 && r.cost != null ? formatLei(r.cost) : '—'),
    },
  ];

  let body: ReactNode;
  if (failed) {
    body = <ErrorState title="Consumurile nu s-au putut încărca" error={failed.error} onRetry={retry} />;
  } else if (apartments.data && apartments.data.length === 0) {
    body = <EmptyState title="Nicio locuință în asociație" description="Adaugă apartamente, apoi revino aici ca să le vezi consumurile." />;
  } else if (loading) {
    body = (
      <div className="cs-stack" aria-busy="true">
        <SkeletonCards count={3} />
        <SkeletonCards count={2} min={300} />
        <SkeletonTable columns={6} rows={8} />
      </div>
    );
  } else if (cards.length === 0 && allRows.length === 0) {
    body = (
      <EmptyState
        title={`Apartamentul ${chosen?.number ?? ''} nu are contoare`}
        description="Fără contoare nu există citiri de urmărit. Adaugă-i un contor din modulul de contoare, apoi revino."
      />
    );
  } else {
    body = (
      <div className="cs-stack">
        <section aria-label="Contoarele apartamentului">
          <h2 className="cs-h2">Contoarele apartamentului</h2>
          {shownMeters.length === 0 ? (
            <p className="cs-dim">Apartamentul nu are contoare înregistrate, dar există istoric de consum — probabil citiri importate înainte ca acele contoare să fie definite.</p>
          ) : (
            <div className="cs-meters">{shownMeters.map((m) => <MeterCardView key={m.id} meter={m} />)}</div>
          )}
        </section>
        {suspicious.length > 0 && (
          <section aria-label="De verificat">
            <h2 className="cs-h2">De verificat</h2>
            <ul className="cs-check">
              {suspicious.map((r) => (
                <li key={r.key}>
                  <strong>{r.utility} · {r.label}</strong>
                  <span className="cs-dim">{r.suspicion!.message}</span>
                  <StatusPill {...SUSPICION_LABELS[r.suspicion!.kind]} />
                </li>
              ))}
            </ul>
          </section>
        )}
        {rows.length === 0 ? (
          <EmptyState title="Nicio citire în perioada aleasă" description="Mărește perioada sau înregistrează indexul lunii din ecranul „Citiri contoare”." />
        ) : (
          <>
            <section aria-label="Evoluția consumului">
              <h2 className="cs-h2">Evoluția consumului</h2>
              <div className="cs-charts">{series.map((s) => <SeriesCardView key={s.utility} card={s} />)}</div>
            </section>
            <section aria-label="Istoricul citirilor">
              <h2 className="cs-h2">Istoricul citirilor</h2>
              <DataTable<HistoryRow>
                rows={rows}
                columns={columns}
                rowKey={(r) => r.key}
                frozenFirstColumn
                footer
                ariaLabel="Istoricul citirilor"
                emptyLabel="Nicio citire în perioada aleasă."
              />
              <p className="cs-note">Cifrele sunt pe tip de contor, nu pe contor: când un apartament are două contoare de același tip, consumul lunii e suma lor.</p>
            </section>
          </>
        )}
      </div>
    );
  }

  return (
    <Page>
      <PageHeader
        title="Consumuri"
        subtitle="Istoricul citirilor și evoluția consumului, pe apartament și pe contor."
        actions={
          <>
            {modeSwitch}
            <Button icon={<Icon name="refresh" />} onClick={retry} disabled={!failed}>Reîncarcă</Button>
          </>
        }
      />
      {apartments.data && apartments.data.length > 0 && (
        <FilterBar>
          <Select aria-label="Apartament" options={apartmentOptions(apartments.data)} value={apartmentId ?? ''} onChange={(id) => setApartmentId(id)} />
          <Select aria-label="Tip utilitate" placeholder="Toate contoarele" options={utilities.map((u) => ({ value: u, label: u }))} value={utility} onChange={setUtility} />
          <Select aria-label="Perioadă" options={PERIODS} value={period} onChange={setPeriod} />
          {(utility !== '' || period !== DEFAULT_PERIOD) && (
            <Button variant="ghost" onClick={() => { setUtility(''); setPeriod(DEFAULT_PERIOD); }}>Șterge filtrele</Button>
          )}
        </FilterBar>
      )}
      {body}
    </Page>
  );
}

function MeterCardView({ meter: m }: { meter: MeterCard }) {
  return (
    <div className={`cs-meter${m.expired ? ' cs-meter--expired' : ''}`}>
      <div className="cs-meter__head">
        <strong title={m.utility}>{m.utility}</strong>
        {m.generic && <span className="cs-flag" title="Contor fără nume, din import"><Icon name="warning" size={14} /></span>}
      </div>
      <span className="cs-dim">{m.serial}</span>
      <span className="cs-meter__value">{m.lastIndex == null ? '—' : `${formatThree(m.lastIndex)} ${m.unit}`}</span>
      <span className="cs-dim">{m.lastIndex == null ? 'nicio citire înregistrată' : 'ultimul index înregistrat'}</span>
      {m.expired && <span className="cs-warn">Verificarea metrologică a expirat.</span>}
    </div>
  );
}

function SeriesCardView({ card: s }: { card: SeriesCard }) {
  return (
    <div className="cs-chart" aria-label={`Evoluția consumului: ${s.utility}`}>
      <div className="cs-chart__head">
        <strong>{s.utility}</strong>
        {s.meters > 1 && <Badge tone="info">{s.meters} contoare</Badge>}
      </div>
      <div className="cs-dim">
        {countWithDe(s.months, 'lună', 'luni')} · total {formatValue(s.total)} {s.unit}
      </div>
      <div className="cs-chart__last">
        <strong>{formatThree(s.last)} {s.unit}</strong> luna trecută
        {s.change != null && s.change !== 0 && (
          <span className={s.change > 0 ? 'cs-up' : 'cs-down'} title="Față de luna dinainte">
            {' '}{s.change > 0 ? '▲' : '▼'} {Math.abs(s.change)} %
          </span>
        )}
      </div>
      <div className="cs-bars" role="img" aria-label={`Consum lunar ${s.utility}`}>
        {s.averageMark != null && (
          <div className="cs-bars__avg" style={{ bottom: `${s.averageMark * 72}px` }} title={`Media blocului: ${formatValue(s.buildingMean)} ${s.unit}`} />
        )}
        {s.bars.map((b) => (
          <div key={b.key} className={`cs-bar${b.last ? ' cs-bar--last' : ''}${b.suspicious ? ' cs-bar--warn' : ''}`} style={{ height: `${b.height}px` }} title={b.title} />
        ))}
      </div>
      <div className="cs-chart__axis"><span>{s.firstLabel}</span><span>{s.lastLabel}</span></div>
      <dl className="cs-chart__facts">
        <div><dt>medie lunară</dt><dd>{formatValue(s.monthlyMean)} {s.unit}</dd></div>
        <div><dt>media blocului</dt><dd>{s.buildingMean == null ? '—' : `${formatValue(s.buildingMean)} ${s.unit}`}</dd></div>
        {s.cost != null && <div><dt>cost estimat</dt><dd>{formatLei(s.cost)}</dd></div>}
      </dl>
    </div>
  );
}
