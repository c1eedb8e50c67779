// Bank books (/finance/bank-accounts): the association's accounts with their balances, searched with
// "/", and one account's transactions with the balance after each. "Adaugă cont" (key N) opens the
// new-account panel; an account's "Adaugă tranzacție" records a movement by hand.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { useLoad } from '../../core/data';
import { formatDate, formatInteger, formatMoney, formatMoneyOrDash, isLetterShortcut, shortcutAllowed } from '../../core/format';
import { useAppContext } from '../../core/shell/stores';
import {
  Button,
  DataTable,
  EmptyState,
  ErrorState,
  FilterBar,
  openOverlayCount,
  Page,
  PageHeader,
  Panel,
  PERMISSION_REFUSED,
  ResultCount,
  SearchField,
  SkeletonCards,
  StatCard,
  StatusPill,
  type Column,
} from '../../core/toolkit';
import { ListBody } from '../_books-shared/ListBody';
import { AccountPanel, TransactionPanel } from './BankPanels';
import { fetchAccounts, fetchTransactions } from './bankAccounts.data';
import {
  accountCards,
  accountsNoun,
  accountTypeLabel,
  bankCategoryLabel,
  groupIban,
  searchAccounts,
  type Account,
  type Transaction,
} from './bankAccounts.logic';
import './bankAccounts.css';

/** Who adds accounts (the service refuses the others). */
const ACCOUNT_WRITERS = new Set(['admin', 'president']);
/** Who records bank movements by hand. */
const MOVEMENT_WRITERS = new Set(['admin', 'president', 'accountant']);

export default function BankAccounts() {
  const ctx = useAppContext();
  const navigate = useNavigate();
  const role = String(ctx.tenant?.role ?? '');
  const platform = ctx.user?.is_platform_admin === true;
  const canAddAccount = platform || ACCOUNT_WRITERS.has(role);
  const canAddMovement = platform || MOVEMENT_WRITERS.has(role);
  const [search, setSearch] = useState('');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [panel, setPanel] = useState<'account' | 'transaction' | null>(null);
  const [movementsNonce, setMovementsNonce] = useState(0);
  const searchBox = useRef<HTMLDivElement>(null);

  const accounts = useLoad((signal) => fetchAccounts(signal), []);
  const list = accounts.data ?? [];
  const shown = useMemo(() => searchAccounts(list, search), [list, search]);
  const cards = accountCards(list);
  const selected = selectedId === null ? null : list.find((a) => a.id === selectedId) ?? null;

  // "/" focuses the search; N opens the new-account panel once the list is in and no panel is open.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!shortcutAllowed(e) || openOverlayCount() > 0 || selectedId !== null) return;
      if (e.key === '/') {
        const input = searchBox.current?.querySelector('input');
        if (input) {
          e.preventDefault();
          input.focus();
          input.select();
        }
      } else if (isLetterShortcut(e, 'n') && canAddAccount && accounts.status === 'ready' && panel === null) {
        e.preventDefault();
        setPanel('account');
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [selectedId, canAddAccount, accounts.status, panel]);

  const columns: Column<Account>[] = useMemo(() => [
    { key: 'name', header: 'Cont', identity: true, grow: true, width: 200, sortValue: (a) => a.name, cell: (a) => a.name },
    { key: 'bank', header: 'Bancă', width: 160, priority: 'normal', sortValue: (a) => a.bank, cell: (a) => a.bank || '—' },
    { key: 'iban', header: 'IBAN', width: 260, sample: 'RO49 AAAA 1B31 0075 9384 0000', priority: 'low', cell: (a) => <span className="ba-mono">{groupIban(a.iban)}</span> },
    { key: 'type', header: 'Tip', width: 120, priority: 'low', sortValue: (a) => accountTypeLabel(a.type), cell: (a) => accountTypeLabel(a.type) },
    {
      key: 'state', header: 'Stare', width: 90, sortValue: (a) => (a.active ? 0 : 1),
      cell: (a) => <StatusPill label={a.active ? 'Activ' : 'Inactiv'} tone={a.active ? 'ok' : 'neutral'} />,
    },
    {
      key: 'balance', header: 'Sold', numeric: true, width: 130, sample: '999.999,99', descFirst: true, sortValue: (a) => a.balance,
      cell: (a) => formatMoney(a.balance), cellTone: (a) => (a.balance < 0 ? 'danger' : null),
    },
  ], []);

  const reloadAll = accounts.reload;
  const panels = (
    <>
      {panel === 'account' && <AccountPanel onClose={() => setPanel(null)} onSaved={reloadAll} />}
      {panel === 'transaction' && selected && (
        <TransactionPanel accountId={selected.id} accountName={selected.name} onClose={() => setPanel(null)}
          onSaved={() => { reloadAll(); setMovementsNonce((n) => n + 1); }} />
      )}
    </>
  );
  if (selectedId !== null) {
    return (
      <AccountView
        account={selected}
        accountId={selectedId}
        nonce={movementsNonce}
        canAdd={canAddMovement}
        onBack={() => { setSelectedId(null); setPanel(null); }}
        onAdd={() => setPanel('transaction')}
        panels={panels}
      />
    );
  }

  const body = (
    <ListBody
      failed={accounts.status === 'error' && !accounts.data}
      error={accounts.error}
      errorTitle="Nu am putut încărca registrele bancare"
      onRetry={accounts.reload}
      empty={accounts.status === 'ready' && list.length === 0 ? {
        title: 'Nu există conturi bancare',
        description: 'Adaugă primul cont bancar al asociației, apoi poți înregistra tranzacțiile.',
        actions: canAddAccount ? <Button variant="primary" onClick={() => setPanel('account')}>Adaugă cont</Button> : undefined,
      } : null}
    >
      <DataTable
        rows={shown}
        columns={columns}
        rowKey={(a) => a.id}
        defaultSort={{ key: 'balance', dir: 'desc' }}
        loading={accounts.status === 'loading'}
        onRowClick={(a) => setSelectedId(a.id)}
        onRowOpen={(a) => setSelectedId(a.id)}
        emptyLabel="Niciun cont nu se potrivește căutării."
        ariaLabel="Conturi bancare"
      />
    </ListBody>
  );

  return (
    <Page className="ba-screen">
      <PageHeader
        title="Registre bancă"
        subtitle="Conturile bancare ale asociației, solduri și tranzacții."
        actions={<>
          <Button onClick={() => navigate('/admin/reconciliation')}>Reconciliază extras</Button>
          <Button variant="primary" onClick={() => setPanel('account')} disabled={!canAddAccount || accounts.status !== 'ready'}
            title={canAddAccount ? 'Tasta N' : PERMISSION_REFUSED}>Adaugă cont</Button>
        </>}
      />
      {accounts.status === 'loading' && !accounts.data ? <SkeletonCards count={3} /> : (
        <div className="ba-cards">
          <StatCard label="Sold bancar total" value={formatMoney(cards.total)} unit="lei" hint={cards.activeHint}
            delta={cards.total < 0 ? { label: 'sold negativ', tone: 'danger' } : undefined} />
          <StatCard label="Conturi bancare" value={formatInteger(cards.count)} hint="Registre configurate" />
          <StatCard label="Sold inițial cumulat" value={formatMoney(cards.opening)} unit="lei" hint="Baza registrelor" />
        </div>
      )}
      <FilterBar end={list.length > 0 ? <ResultCount shown={shown.length} total={list.length} noun={accountsNoun(list.length)} /> : undefined}>
        <div ref={searchBox} className="ba-search">
          <SearchField value={search} onChange={setSearch} placeholder="Caută cont, bancă sau IBAN" ariaLabel="Caută cont, bancă sau IBAN" />
        </div>
      </FilterBar>
      {body}
      {panels}
    </Page>
  );
}

interface AccountViewProps {
  account: Account | null;
  accountId: string;
  nonce: number;
  canAdd: boolean;
  onBack: () => void;
  onAdd: () => void;
  panels: ReactNode;
}

function AccountView({ account, accountId, nonce, canAdd, onBack, onAdd, panels }: AccountViewProps) {
  const movements = useLoad((signal) => fetchTransactions(accountId, signal), [accountId, nonce]);
  const rows = movements.data ?? [];
  const currency = account?.currency ?? 'RON';

  const columns: Column<Transaction>[] = useMemo(() => [
    { key: 'day', header: 'Dată', width: 100, sample: '00.00.0000', descFirst: true, sortValue: (t) => t.day, cell: (t) => formatDate(t.day) },
    { key: 'description', header: 'Descriere', identity: true, grow: true, width: 220, sortValue: (t) => t.description, cell: (t) => t.description },
    { key: 'document', header: 'Document', width: 120, priority: 'low', cell: (t) => t.document ?? '—' },
    { key: 'category', header: 'Categorie', width: 130, priority: 'low', sortValue: (t) => bankCategoryLabel(t.category), cell: (t) => bankCategoryLabel(t.category) },
    { key: 'credit', header: 'Încasări', numeric: true, width: 110, sample: '99.999,99', descFirst: true, sortValue: (t) => t.credit, cell: (t) => formatMoneyOrDash(t.credit) },
    { key: 'debit', header: 'Plăți', numeric: true, width: 110, sample: '99.999,99', descFirst: true, sortValue: (t) => t.debit, cell: (t) => formatMoneyOrDash(t.debit) },
    {
      key: 'after', header: 'Sold după', numeric: true, width: 120, sample: '999.999,99',
      cell: (t) => formatMoney(t.balanceAfter), cellTone: (t) => (t.balanceAfter < 0 ? 'danger' : null),
    },
  ], []);

  let body;
  if (movements.status === 'error' && !movements.data) {
    body = (
      <ErrorState title="Nu am putut încărca tranzacțiile" error={movements.error} onRetry={movements.reload}
        help={<Button onClick={onBack}>Toate conturile</Button>} />
    );
  } else if (movements.status === 'ready' && rows.length === 0) {
    body = <EmptyState title="Nu există tranzacții" description="Înregistrează prima mișcare bancară pentru acest cont." />;
  } else {
    body = (
      <DataTable
        rows={rows}
        columns={columns}
        rowKey={(t) => t.id}
        defaultSort={{ key: 'day', dir: 'desc' }}
        tieBreak={(a, b) => Number(b.id) - Number(a.id)}
        loading={movements.status === 'loading' && !movements.data}
        ariaLabel="Tranzacții bancare"
      />
    );
  }

  return (
    <Page className="ba-screen">
      <PageHeader
        title={account?.name ?? 'Cont bancar'}
        subtitle={`${account?.bank || 'Bancă nespecificată'} · ${accountTypeLabel(account?.type)}`}
        actions={<>
          <Button onClick={onBack}>Toate conturile</Button>
          <Button variant="primary" onClick={onAdd} disabled={!canAdd || !account} title={canAdd ? undefined : PERMISSION_REFUSED}>Adaugă tranzacție</Button>
        </>}
      />
      {account ? (
        <div className="ba-cards">
          <StatCard label="Sold curent" value={formatMoney(account.balance)} unit={currency}
            delta={account.balance < 0 ? { label: 'sold negativ', tone: 'danger' } : undefined} />
          <StatCard label="Sold inițial" value={formatMoney(account.opening)} unit={currency} hint={account.primary ? 'Cont principal' : undefined} />
          <StatCard label="Tranzacții" value={formatInteger(rows.length)} hint="Operațiuni în cont" loading={movements.status === 'loading' && !movements.data} />
        </div>
      ) : <SkeletonCards count={3} />}
      <Panel title="Tranzacții bancare" subtitle={account ? groupIban(account.iban) : undefined} flush
        actions={<Button size="sm" onClick={movements.reload} disabled={movements.loading}>Actualizează</Button>}>
        {body}
      </Panel>
      {panels}
    </Page>
  );
}
