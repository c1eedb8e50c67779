// "Verificare citiri": residents' submitted indexes verified, corrected or rejected one by one
// with the keyboard or in bulk; apartments that have not submitted; convention proposals; and
// the submission window. This file holds the month, the summary cards and the sections.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Field, Page, PageHeader, Select, StatCard, Tabs, toast } from '../../core/toolkit';
import { fetchSummary } from './readingReview.data';
import { DEFAULT_QUEUE_FILTERS, monthChoices, type QueueFilters } from './readingReview.logic';
import { MissingSection } from './MissingSection';
import { ProposalsSection } from './ProposalsSection';
import { ReviewQueue } from './ReviewQueue';
import { n, type Row } from './ReviewDialogs';
import { WindowSection } from './WindowSection';
import './readingReview.css';

type SectionKey = 'queue' | 'missing' | 'proposals' | 'window';
type CardTone = 'warn' | 'danger' | 'ok' | 'info' | 'neutral';
const MONTHS = ['ianuarie', 'februarie', 'martie', 'aprilie', 'mai', 'iunie', 'iulie', 'august', 'septembrie', 'octombrie', 'noiembrie', 'decembrie'];
/** Changes in the queue come in bursts (J, Enter, J, Enter…): the summary is read once they pause. */
const SUMMARY_PAUSE_MS = 350;

function Card({ tone, ...props }: { tone: CardTone } & Parameters<typeof StatCard>[0]) {
  return <div className={`rr-card rr-card--${tone}`}><StatCard {...props} /></div>;
}

export default function ReadingReview() {
  const [month, setMonth] = useState('');
  const [summary, setSummary] = useState<Row | null>(null);
  const [section, setSection] = useState<SectionKey>('queue');
  const [filters, setFilters] = useState<QueueFilters>(DEFAULT_QUEUE_FILTERS);
  const summarySeq = useRef(0);
  const pause = useRef<ReturnType<typeof setTimeout> | null>(null);

  const monthQuery = useMemo<Record<string, number>>(() => {
    if (!month) return {} as Record<string, number>;
    const [y, m] = month.split('-').map(Number);
    return { year: y, month: m };
  }, [month]);

  const loadSummary = useCallback(() => {
    const mine = ++summarySeq.current;
    const controller = new AbortController();
    fetchSummary(monthQuery, controller.signal).then((answer) => {
      if (mine !== summarySeq.current) return;
      setSummary(answer);
      if (!month && answer?.year) setMonth(`${answer.year}-${String(answer.month).padStart(2, '0')}`);
    }, (e) => { if (mine === summarySeq.current && !controller.signal.aborted) toast.error(e, 'Nu am putut încărca sumarul'); });
    return () => controller.abort();
  }, [monthQuery, month]);
  useEffect(loadSummary, [loadSummary]);

  const queueChanged = useCallback(() => {
    if (pause.current) clearTimeout(pause.current);
    pause.current = setTimeout(() => { pause.current = null; loadSummary(); }, SUMMARY_PAUSE_MS);
  }, [loadSummary]);
  useEffect(() => () => { if (pause.current) clearTimeout(pause.current); }, []);

  const openQueue = (f: Partial<QueueFilters>) => { setSection('queue'); setFilters({ ...DEFAULT_QUEUE_FILTERS, sort: filters.sort, ...f }); };
  const monthOptions = monthChoices(new Date()).map((m) => ({ value: `${m.year}-${String(m.month).padStart(2, '0')}`, label: `${MONTHS[m.month - 1]} ${m.year}` }));
  if (month && !monthOptions.some((o) => o.value === month)) {
    const [y, m] = month.split('-').map(Number);
    monthOptions.push({ value: month, label: `${MONTHS[m - 1]} ${y}` });
  }
  const sum = summary ?? {};
  const loading = summary === null;
  const above = (v: unknown, tone: CardTone, otherwise: CardTone = 'neutral') => (n(v) > 0 ? tone : otherwise);

  return (
    <Page className="rr-page">
      <PageHeader
        title="Verificare citiri"
        subtitle="Indexurile transmise de locatari: verifici, corectezi sau respingi. Citirea verificată devine citire finală."
        actions={<Field label="Luna" inline><Select aria-label="Luna" options={monthOptions} value={month} onChange={setMonth} /></Field>}
      />
      <div className="rr-cards">
        <Card tone={above(sum.pending, 'warn')} loading={loading} label="De verificat" value={n(sum.pending)} hint={`${n(sum.submitted)} transmise · ${n(sum.in_review)} în verificare`} onClick={() => openQueue({ status: 'pending' })} />
        <Card tone={above(sum.anomalies, 'danger')} loading={loading} label="Cu anomalii" value={n(sum.anomalies)} hint="cer o privire" onClick={() => openQueue({ status: 'pending', anomaly: '1' })} />
        <Card tone="ok" loading={loading} label="Verificate" value={n(sum.verified) + n(sum.corrected)} hint={`${n(sum.corrected)} corectate`} onClick={() => openQueue({ status: 'verified' })} />
        <Card tone="neutral" loading={loading} label="Respinse" value={n(sum.rejected)} onClick={() => openQueue({ status: 'rejected' })} />
        <Card tone={above(sum.missing_apartments, 'warn', 'ok')} loading={loading} label="Nu au transmis" value={n(sum.missing_apartments)} hint={`din ${n(sum.apartments_with_meters)} apartamente cu contoare`} onClick={() => setSection('missing')} />
        <Card tone={above(sum.proposals_pending, 'info')} loading={loading} label="Convenții propuse" value={n(sum.proposals_pending)} hint="de decis" onClick={() => setSection('proposals')} />
      </div>
      <Tabs<SectionKey>
        ariaLabel="Secțiuni"
        value={section}
        onChange={setSection}
        tabs={[
          { value: 'queue', label: 'Transmise', count: n(sum.pending) },
          { value: 'missing', label: 'Nu au transmis', count: n(sum.missing_apartments) },
          { value: 'proposals', label: 'Propuneri convenții', count: n(sum.proposals_pending) },
          { value: 'window', label: 'Fereastră și reguli' },
        ]}
      />
      {section === 'queue' && <ReviewQueue monthQuery={monthQuery} month={month} summary={summary} filters={filters} onFilters={setFilters} onChanged={queueChanged} />}
      {section === 'missing' && <MissingSection monthQuery={monthQuery} month={month} summary={summary} onChange={loadSummary} />}
      {section === 'proposals' && <ProposalsSection onChange={loadSummary} />}
      {section === 'window' && <WindowSection />}
    </Page>
  );
}
