// The resident's home (/resident-home): what is left to pay, the next due date, the unpaid lists and
// the credit; the quick actions; the last five lists with their breakdown; the paperless card; and the
// online payment dialog behind "Plătește online". While a card payment waits for the bank the lists
// are read again every 15 seconds.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { useLoad } from '../../core/data';
import { formatDate, formatMoney } from '../../core/format';
import { useAppContext } from '../../core/shell/stores';
import {
  Button, EmptyState, ErrorState, Icon, Page, PageHeader, Panel, Skeleton, SkeletonCards, StatCard, StatusPill, type IconName,
} from '../../core/toolkit';
import { OnlinePaymentDialog } from '../_payments-shared/OnlinePaymentDialog';
import { PaperlessHomeCard } from '../_payments-shared/PaperlessHomeCard';
import { BillBreakdownSheet } from './BillBreakdownSheet';
import { fetchHomeBills, fetchOnlineAvailable, fetchSummary } from './residentHome.data';
import {
  balanceCard, creditCard, dueCard, isEmptyHome, readHomeBill, readSummary, unpaidCard, type HomeBill,
} from './residentHome.logic';
import './residentHome.css';

const POLL_MS = 15_000;

interface Action {
  title: string;
  sub: string;
  icon: IconName;
  disabled?: boolean;
  onClick: () => void;
}

export default function ResidentHome() {
  const ctx = useAppContext();
  const navigate = useNavigate();
  const apartmentId = ctx.apartmentId;
  const [summaryNonce, setSummaryNonce] = useState(0);
  const [online, setOnline] = useState(false);
  const [paying, setPaying] = useState(false);
  const [openBill, setOpenBill] = useState<string | null>(null);

  const summary = useLoad((signal) => fetchSummary(apartmentId, signal), [ctx.tenantId, apartmentId, summaryNonce]);
  const bills = useLoad((signal) => fetchHomeBills(apartmentId, signal), [ctx.tenantId, apartmentId]);

  // Online availability: on opening, on a change of association and whenever the window regains focus.
  const [focusNonce, setFocusNonce] = useState(0);
  useEffect(() => {
    const onFocus = () => setFocusNonce((n) => n + 1);
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, []);
  useEffect(() => {
    const controller = new AbortController();
    fetchOnlineAvailable(controller.signal).then((on) => { if (!controller.signal.aborted) setOnline(on); });
    return () => controller.abort();
  }, [ctx.tenantId, focusNonce, summaryNonce]);

  const rows: HomeBill[] = useMemo(() => (bills.data ?? []).map(readHomeBill), [bills.data]);
  const processing = rows.some((b) => b.status.processing);
  const reloadBills = bills.reload;

  // Polling while a card payment waits for the bank; stops when none does or the screen closes.
  useEffect(() => {
    if (!processing) return undefined;
    const t = window.setInterval(reloadBills, POLL_MS);
    return () => window.clearInterval(t);
  }, [processing, reloadBills]);

  const afterPayment = useCallback(() => {
    reloadBills();
    setSummaryNonce((n) => n + 1);
  }, [reloadBills]);

  const refresh = () => setSummaryNonce((n) => n + 1);

  const subtitle = [ctx.tenant?.name, ctx.apartment ? `apartamentul ${ctx.apartment.number}` : null].filter(Boolean).join(' · ');
  const newest = rows[0] ? { id: rows[0].id, period: rows[0].period } : null;

  const actions: Action[] = [
    ...(online
      ? [{
          title: 'Plătește online',
          sub: apartmentId ? 'Plătești cu cardul, direct în aplicație' : 'Alege întâi un apartament',
          icon: 'wallet' as IconName,
          disabled: !apartmentId,
          onClick: () => setPaying(true),
        }]
      : []),
    { title: 'Transmite indexul', sub: 'Scris sau dintr-o poză, cu citire automată', icon: 'gauge', onClick: () => navigate('/submit-reading') },
    { title: 'Sesizare', sub: 'Raportezi o defecțiune în bloc', icon: 'wrench', onClick: () => navigate('/maintenance') },
  ];

  let cards;
  if (summary.status === 'error') {
    cards = <ErrorState title="Nu am putut încărca panoul" error={summary.error} onRetry={summary.reload} />;
  } else if (summary.status === 'loading' || !summary.data) {
    cards = <SkeletonCards count={4} />;
  } else {
    const s = readSummary(summary.data);
    if (bills.status === 'ready' && isEmptyHome(s, rows)) {
      cards = (
        <Panel>
          <EmptyState
            title="Încă nu ai liste de plată"
            description="Prima listă apare aici imediat ce administratorul o generează. Până atunci poți transmite indexul contoarelor sau face o sesizare."
          />
        </Panel>
      );
    } else {
      const bal = balanceCard(s);
      const due = dueCard(rows);
      const unpaid = unpaidCard(s);
      const credit = creditCard(s);
      cards = (
        <div className="rh-cards">
          <StatCard label="Rest de plată" value={bal.value} unit="lei" delta={{ label: bal.hint, tone: bal.tone }} />
          <StatCard label="Scadență" value={due.value} delta={{ label: due.hint, tone: due.tone }} loading={bills.status === 'loading'} />
          <StatCard label="Liste neplătite" value={unpaid.value} delta={{ label: unpaid.hint, tone: unpaid.tone }} />
          <StatCard label="Credit disponibil" value={credit.value} unit="lei" delta={{ label: credit.hint, tone: credit.tone }} />
        </div>
      );
    }
  }

  let billList;
  if (bills.status === 'error') {
    billList = <ErrorState title="Nu am putut încărca facturile" error={bills.error} onRetry={bills.reload} />;
  } else if (bills.status === 'loading') {
    billList = (
      <div aria-busy="true">
        {[0, 1, 2, 3].map((i) => <div key={i} className="rh-bill"><Skeleton width="40%" height={14} /><Skeleton width="20%" height={14} /></div>)}
      </div>
    );
  } else if (rows.length === 0) {
    billList = <EmptyState title="Nicio listă de plată emisă" description="Prima listă apare aici imediat ce administratorul o generează pentru luna în curs." />;
  } else {
    billList = (
      <ul className="rh-bills" aria-label="Lunile tale">
        {rows.slice(0, 5).map((b) => (
          <li key={b.id}>
            <button type="button" className="rh-bill" onClick={() => setOpenBill(b.id)}>
              <span className="rh-bill__text">
                <span className="rh-bill__period">{b.period}</span>
                {b.dueDate && <span className="rh-bill__due">scadență {formatDate(b.dueDate)}</span>}
              </span>
              <span className="rh-bill__side">
                <StatusPill label={b.status.label} tone={b.status.tone} />
                <span className={b.amount <= 0.005 ? 'rh-num rh-faint' : 'rh-num'}>{formatMoney(b.amount)} lei</span>
              </span>
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <Page>
      <PageHeader
        title="Acasă"
        subtitle={subtitle || undefined}
        actions={<Button icon={<Icon name="refresh" />} onClick={refresh} loading={summary.loading && summary.data !== undefined}>Reîmprospătează</Button>}
      />
      <div className="rh-stack">
        {cards}
        <div className="rh-actions">
          {actions.map((a) => (
            <button key={a.title} type="button" className="rh-action" disabled={a.disabled} onClick={a.onClick}>
              <span className="rh-action__icon"><Icon name={a.icon} /></span>
              <span className="rh-action__text">
                <span className="rh-action__title">{a.title}</span>
                <span className="rh-action__sub">{a.sub}</span>
              </span>
            </button>
          ))}
        </div>
        <PaperlessHomeCard newest={newest} />
        <Panel
          title="Lunile tale"
          subtitle="Atinge o lună ca să vezi din ce este făcută suma"
          actions={<Button variant="ghost" onClick={() => navigate('/bills')}>Vezi toate facturile</Button>}
        >
          {billList}
        </Panel>
      </div>
      <BillBreakdownSheet billId={openBill} onClose={() => setOpenBill(null)} />
      <OnlinePaymentDialog open={paying} apartmentId={apartmentId} onClose={() => setPaying(false)} onPaid={afterPayment} />
    </Page>
  );
}
