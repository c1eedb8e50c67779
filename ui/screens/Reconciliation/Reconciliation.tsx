// Bank reconciliation (/admin/reconciliation): the uploaded statements and the outgoing payments no
// invoice explains; "Încarcă extras" uploads a file and processes it (the same file again reopens the
// statement it made), and a statement opens with its lines to match, confirm, ignore or undo; "Import
// rapid" handles a statement's incoming payments in one dialog and "Aplicare automată" sets what
// processing applies by itself.
import { useMemo, useRef, useState } from 'react';
import { useLoad } from '../../core/data';
import { countWithDe, formatDate, formatDateTime, formatMoney } from '../../core/format';
import { useAppContext, usePermissions } from '../../core/shell/stores';
import {
  Button,
  DataTable,
  FilterBar,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  StatusPill,
  Tabs,
  toast,
  type Column,
} from '../../core/toolkit';
import { ListBody } from '../_books-shared/ListBody';
import { AutoApplyDialog } from './AutoApplyDialog';
import { QuickImportDialog } from './QuickImportDialog';
import { StatementView } from './StatementView';
import { fetchOutgoing, fetchStatements, processStatement, uploadStatement, type OutgoingLine } from './reconciliation.data';
import { formatLabel, processedToast, searchStatements, statusOf, type Statement } from './reconciliation.logic';
import './reconciliation.css';

const ACCEPT = '.pdf,.png,.jpg,.jpeg,.csv,.txt,.xml,.sta,.mt940,.940,.swi,.camt';

type View = 'statements' | 'outgoing';

export default function Reconciliation() {
  const ctx = useAppContext();
  const role = String(ctx.tenant?.role ?? '');
  const platform = ctx.user?.is_platform_admin === true;
  const canRecord = platform || role === 'admin' || role === 'president';
  const { gate } = usePermissions();
  const canSettings = gate.can('settings.manage');
  const [dialog, setDialog] = useState<'quick' | 'auto' | null>(null);
  const [view, setView] = useState<View>('statements');
  const [search, setSearch] = useState('');
  const [open, setOpen] = useState<{ id: string; direction: '' | 'out' } | null>(null);
  const [uploading, setUploading] = useState(false);
  const [nonce, setNonce] = useState(0);
  const fileInput = useRef<HTMLInputElement>(null);

  const statements = useLoad((signal) => fetchStatements(signal), [nonce]);
  const outgoing = useLoad((signal) => fetchOutgoing(signal), [nonce]);
  const list = statements.data?.rows ?? [];
  const shown = useMemo(() => searchStatements(list, search), [list, search]);
  const outgoingTotal = outgoing.data?.total ?? 0;
  const reloadLists = () => setNonce((n) => n + 1);

  const onFile = async (file: File | undefined) => {
    if (!file || uploading) return;
    setUploading(true);
    let id: string | null = null;
    try {
      const answer = await uploadStatement(file);
      if (answer?.id == null) throw new Error('Serverul nu a returnat extrasul încărcat.');
      id = String(answer.id);
      if (answer.processed_at) {
        toast.info('Fișierul a mai fost încărcat', 'Redeschid extrasul existent; nimic nu se dublează.');
        reloadLists();
        setOpen({ id, direction: '' });
        return;
      }
    } catch (error) {
      toast.error(error, 'Nu am putut încărca extrasul');
      setUploading(false);
      return;
    }
    try {
      const processed = await processStatement(id);
      const t = processedToast(processed?.stats);
      toast(t.title, t.detail);
    } catch (error) {
      toast.error(error, 'Extrasul e încărcat, dar procesarea a eșuat');
    } finally {
      setUploading(false);
      reloadLists();
      setOpen({ id, direction: '' });
    }
  };

  const statementColumns: Column<Statement>[] = useMemo(() => [
    { key: 'file', header: 'Extras', identity: true, grow: true, width: 220, sortValue: (s) => s.fileName, cell: (s) => s.fileName },
    { key: 'format', header: 'Format', width: 150, priority: 'low', sortValue: (s) => formatLabel(s.format), cell: (s) => formatLabel(s.format) || '—' },
    {
      key: 'period', header: 'Perioadă', width: 190, priority: 'low', sortValue: (s) => s.periodStart ?? '',
      cell: (s) => (s.periodStart && s.periodEnd ? `${formatDate(s.periodStart)} – ${formatDate(s.periodEnd)}` : '—'),
    },
    { key: 'uploaded', header: 'Încărcat la', width: 150, priority: 'low', descFirst: true, sortValue: (s) => s.createdAt, cell: (s) => formatDateTime(s.createdAt) },
    { key: 'lines', header: 'Linii', numeric: true, width: 64, priority: 'normal', sortValue: (s) => s.lines, cell: (s) => String(s.lines) },
    {
      key: 'unmatched', header: 'Nepotrivite', numeric: true, width: 100, sortValue: (s) => s.unmatched,
      cell: (s) => String(s.unmatched), cellTone: (s) => (s.unmatched > 0 ? 'warn' : null),
    },
    { key: 'status', header: 'Stare', width: 130, sample: 'Se procesează', sortValue: (s) => statusOf(s.status).label, cell: (s) => <StatusPill {...statusOf(s.status)} /> },
  ], []);

  const outgoingColumns: Column<OutgoingLine>[] = useMemo(() => [
    { key: 'date', header: 'Data valutei', width: 110, descFirst: true, sortValue: (o) => o.valueDate, cell: (o) => formatDate(o.valueDate) },
    { key: 'amount', header: 'Sumă', numeric: true, width: 120, sortValue: (o) => o.amount, cell: (o) => `−${formatMoney(o.amount)}` },
    { key: 'party', header: 'Beneficiar', identity: true, width: 200, sortValue: (o) => o.counterparty, cell: (o) => o.counterparty || '—' },
    { key: 'details', header: 'Detalii', grow: true, width: 220, priority: 'low', cell: (o) => o.description || '—' },
    {
      key: 'state', header: 'Stare', width: 120,
      cell: (o) => <StatusPill label={o.review ? 'De verificat' : 'Fără factură'} tone={o.review ? 'warn' : 'neutral'} />,
    },
  ], []);

  if (open) {
    return (
      <StatementView
        statementId={open.id}
        initialDirection={open.direction}
        canRecord={canRecord}
        onBack={() => { setOpen(null); reloadLists(); }}
      />
    );
  }

  const uploadButton = (
    <Button variant="primary" onClick={() => fileInput.current?.click()} disabled={uploading}>
      {uploading ? 'Se încarcă…' : 'Încarcă extras'}
    </Button>
  );

  return (
    <Page className="rc-screen">
      <PageHeader
        title="Reconciliere bancară"
        subtitle="Încarci extrasul de cont; încasările se potrivesc cu apartamentele, iar plățile cu facturile furnizorilor, care devin achitate la data din extras."
        actions={<>
          {canSettings && <Button onClick={() => setDialog('auto')}>Aplicare automată</Button>}
          <Button onClick={reloadLists} disabled={statements.loading}>Actualizează</Button>
          <Button onClick={() => setDialog('quick')} disabled={uploading}>Import rapid</Button>
          {uploadButton}
        </>}
      />
      <input ref={fileInput} type="file" accept={ACCEPT} hidden data-testid="statement-file"
        onChange={(e) => { const f = e.target.files?.[0]; e.target.value = ''; void onFile(f); }} />
      <Tabs<View>
        ariaLabel="Vederi"
        value={view}
        onChange={setView}
        tabs={[
          { value: 'statements', label: 'Extrase' },
          { value: 'outgoing', label: outgoingTotal > 0 ? `Plăți fără factură (${outgoingTotal})` : 'Plăți fără factură' },
        ]}
      />
      {view === 'statements' ? (
        <>
          <FilterBar end={list.length > 0 ? <ResultCount shown={shown.length} total={list.length} noun={list.length === 1 ? 'extras' : 'extrase'} /> : undefined}>
            <SearchField value={search} onChange={setSearch} placeholder="Nume de fișier, format sau utilizator…" ariaLabel="Caută extrase" />
          </FilterBar>
          <ListBody
            failed={statements.status === 'error' && !statements.data}
            error={statements.error}
            errorTitle="Nu am putut încărca extrasele"
            onRetry={statements.reload}
            empty={statements.status === 'ready' && list.length === 0 ? {
              title: 'Nu ai încărcat niciun extras',
              description: 'Încarcă extrasul de cont: MT940, CAMT.053 (XML), CSV de la BT, BCR, ING, Raiffeisen, CEC sau Revolut, ori PDF/imagine (până la 20 MB). Liniile care se potrivesc exact se aplică singure; restul le verifici tu.',
              actions: uploadButton,
            } : null}
            filtered={list.length > 0 && shown.length === 0 ? {
              title: 'Niciun extras nu se potrivește',
              description: `Ai ${countWithDe(list.length, 'extras', 'extrase')}, dar căutarea le ascunde pe toate.`,
              onClear: () => setSearch(''),
            } : null}
          >
            <DataTable
              rows={shown}
              columns={statementColumns}
              rowKey={(s) => s.id}
              defaultSort={{ key: 'uploaded', dir: 'desc' }}
              loading={statements.status === 'loading' && !statements.data}
              onRowClick={(s) => setOpen({ id: s.id, direction: '' })}
              onRowOpen={(s) => setOpen({ id: s.id, direction: '' })}
              ariaLabel="Extrase"
            />
          </ListBody>
        </>
      ) : (
        <>
          <p className="rc-note">Ieșiri din bancă fără o factură de furnizor potrivită. Adaugă factura (sau IBAN-ul furnizorului) ori potrivește manual din extras.</p>
          <ListBody
            failed={outgoing.status === 'error' && !outgoing.data}
            error={outgoing.error}
            errorTitle="Nu am putut încărca plățile fără factură"
            onRetry={outgoing.reload}
            empty={outgoing.status === 'ready' && (outgoing.data?.rows.length ?? 0) === 0 ? {
              title: 'Nicio plată fără factură',
              description: 'Toate plățile din extrasele încărcate sunt potrivite cu o factură, ignorate (comisioane) sau înregistrate.',
            } : null}
          >
            <DataTable
              rows={outgoing.data?.rows ?? []}
              columns={outgoingColumns}
              rowKey={(o) => o.id}
              defaultSort={{ key: 'date', dir: 'desc' }}
              loading={outgoing.status === 'loading' && !outgoing.data}
              onRowClick={(o) => setOpen({ id: o.statementId, direction: 'out' })}
              onRowOpen={(o) => setOpen({ id: o.statementId, direction: 'out' })}
              ariaLabel="Plăți fără factură"
            />
          </ListBody>
        </>
      )}
      {dialog === 'quick' && (
        <QuickImportDialog
          canRecord={canRecord}
          onClose={() => setDialog(null)}
          onChanged={reloadLists}
          onOpenStatement={(id) => { setDialog(null); setOpen({ id, direction: '' }); }}
        />
      )}
      {dialog === 'auto' && ctx.tenantId && (
        <AutoApplyDialog tenantId={ctx.tenantId} canSave={canRecord} onClose={() => setDialog(null)} />
      )}
    </Page>
  );
}
