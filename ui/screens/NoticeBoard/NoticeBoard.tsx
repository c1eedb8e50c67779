// The online notice board (/admin/notice-board): active and scheduled notices apart from expired
// ones, the form sheet that publishes or replaces a notice, the pin toggle and withdrawal.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { formatDate, isLetterShortcut } from '../../core/format';
import { useAppContext, usePermissions } from '../../core/shell/stores';
import {
  Badge,
  Button,
  ConfirmDialog,
  DataTable,
  EmptyState,
  ErrorState,
  Icon,
  IconButton,
  Kbd,
  Page,
  PageHeader,
  SkeletonTable,
  Tabs,
  toast,
  type Column,
} from '../../core/toolkit';
import { canWriteCommunication } from '../_communication-shared/communication';
import { PinIcon } from '../_communication-shared/PinIcon';
import { NoticeFormSheet } from './NoticeForm';
import { fetchNotices, publishNotice, withdrawNotice } from './noticeBoard.data';
import {
  halfPinnedMessage,
  noticeExcerpt,
  noticeStatus,
  pinToggleBody,
  publishVersion,
  readNotice,
  sortValues,
  splitNotices,
  truncationLine,
  type Notice,
} from './noticeBoard.logic';
import './noticeBoard.css';

type Tab = 'current' | 'expired';

interface Board {
  notices: Notice[];
  total: number;
}

export default function NoticeBoard() {
  const { gate } = usePermissions();
  const { user } = useAppContext();
  const canWrite = canWriteCommunication(gate.role, gate.isPlatformAdmin);

  const [board, setBoard] = useState<Board | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [tab, setTab] = useState<Tab>('current');
  // The notice being edited, null for a new one; undefined while the sheet is closed.
  const [editing, setEditing] = useState<Notice | null | undefined>(undefined);
  const [pinning, setPinning] = useState<string | null>(null);
  const pinBusy = useRef(false);
  const [withdrawing, setWithdrawing] = useState<Notice | null>(null);
  const [withdrawBusy, setWithdrawBusy] = useState(false);
  // "Now" for the statuses, taken again at every read of the list.
  const [now, setNow] = useState(() => Date.now());

  useEffect(() => {
    const ctrl = new AbortController();
    setError(null);
    fetchNotices(ctrl.signal).then(
      (page) => {
        if (ctrl.signal.aborted) return;
        const notices = page.data.map(readNotice);
        const total = Number(page.meta?.total);
        setNow(Date.now());
        setBoard({ notices, total: Number.isFinite(total) ? total : notices.length });
      },
      (err) => {
        if (!ctrl.signal.aborted) setError(err);
      },
    );
    return () => ctrl.abort();
  }, [attempt]);
  const reload = useCallback(() => setAttempt((n) => n + 1), []);

  const split = useMemo(() => splitNotices(board?.notices ?? [], now), [board, now]);
  const rows = tab === 'current' ? split.current : split.expired;
  const truncated = board ? truncationLine(board.notices.length, board.total) : null;

  const openNew = useCallback(() => {
    if (canWrite) setEditing(null);
  }, [canWrite]);

  // "n" opens a new notice, never while typing or behind a dialog.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (editing !== undefined || !isLetterShortcut(e, 'n')) return;
      e.preventDefault();
      openNew();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [editing, openNew]);

  const togglePin = async (notice: Notice) => {
    // One pin change at a time: each one publishes a version and withdraws another.
    if (pinBusy.current) return;
    pinBusy.current = true;
    setPinning(notice.id);
    try {
      const outcome = await publishVersion(() => publishNotice(pinToggleBody(notice)), () => withdrawNotice(notice.id));
      if (outcome.status === 'saved') toast.ok(notice.pinned ? 'Anunțul nu mai e fixat' : 'Anunțul e fixat în capul listei');
      else toast.error(halfPinnedMessage(!notice.pinned, outcome.error), 'Fixarea s-a schimbat doar pe jumătate');
    } catch (err) {
      toast.error(err, 'Nu am putut schimba fixarea');
    }
    pinBusy.current = false;
    setPinning(null);
    reload();
  };

  const withdraw = async () => {
    if (!withdrawing || withdrawBusy) return;
    setWithdrawBusy(true);
    try {
      await withdrawNotice(withdrawing.id);
      toast.ok('Anunțul a fost retras');
      setWithdrawing(null);
      reload();
    } catch (err) {
      toast.error(err, 'Nu am putut retrage anunțul');
    }
    setWithdrawBusy(false);
  };

  const columns: Column<Notice>[] = [
    {
      key: 'title',
      header: 'Anunț',
      priority: 'essential',
      identity: true,
      grow: true,
      minWidth: 260,
      width: 360,
      sortValue: sortValues.title,
      cell: (n) => (
        <div className="nb-title-cell">
          <div className="nb-title-line">
            <span className="nb-title">{n.title}</span>
            {n.pinned && <Badge tone="brand">Fixat</Badge>}
            {noticeStatus(n, now) === 'scheduled' && <Badge tone="info">Programat</Badge>}
          </div>
          <div className="nb-excerpt">{noticeExcerpt(n.content)}</div>
        </div>
      ),
    },
    { key: 'published', header: 'Publicat', priority: 'high', width: 110, sample: '31.12.2026', sortValue: sortValues.published, cell: (n) => formatDate(n.publishedAt) },
    { key: 'expires', header: 'Expiră', priority: 'normal', width: 110, sample: '31.12.2026', sortValue: sortValues.expires, cell: (n) => formatDate(n.expiresAt) },
    { key: 'author', header: 'Publicat de', shortLabel: 'Autor', priority: 'low', width: 150, flex: 0.4, sortValue: sortValues.author, cell: (n) => n.author },
    { key: 'audience', header: 'Vizibil pentru', shortLabel: 'Vizibil', priority: 'low', width: 140, cell: () => 'Toată asociația' },
  ];
  if (canWrite) {
    columns.push({
      key: 'actions',
      header: '',
      label: 'Acțiuni',
      priority: 'essential',
      width: 116,
      minWidth: 116,
      cell: (n) => {
        const expired = noticeStatus(n, now) === 'expired';
        return (
          <span className="nb-actions" data-no-row-click="">
            <IconButton
              size="sm"
              label={n.pinned ? 'Defixează' : 'Fixează în capul listei'}
              icon={<PinIcon filled={n.pinned} />}
              disabled={expired || pinning !== null}
              onClick={() => void togglePin(n)}
            />
            <IconButton size="sm" label="Editează" icon={<Icon name="edit" />} onClick={() => setEditing(n)} />
            <IconButton size="sm" label="Retrage" icon={<Icon name="trash" />} onClick={() => setWithdrawing(n)} />
          </span>
        );
      },
    });
  }

  let body;
  if (error && board === null) {
    body = <ErrorState title="Nu am putut încărca avizierul" error={error} onRetry={reload} />;
  } else if (board === null) {
    body = <SkeletonTable columns={5} rows={8} />;
  } else if (rows.length === 0) {
    body =
      tab === 'current' ? (
        <EmptyState
          icon={<Icon name="megaphone" size={22} />}
          title="Nu ai niciun anunț activ"
          description="Publică un anunț și locatarii îl văd imediat în aplicație, iar cei care au notificările pornite primesc și un mesaj."
          actions={canWrite && <Button variant="primary" icon={<Icon name="plus" />} onClick={openNew}>Publică un anunț</Button>}
        />
      ) : (
        <EmptyState
          title="Niciun anunț nu a expirat încă"
          description="Anunțurile a căror dată de expirare a trecut apar aici, separat de cele active."
        />
      );
  } else {
    body = (
      <DataTable
        rows={rows}
        columns={columns}
        rowKey={(n) => n.id}
        rowHeight={52}
        frozenFirstColumn
        secondaryRow
        activeRowKey={editing ? editing.id : null}
        onRowClick={canWrite ? (n) => setEditing(n) : undefined}
        onRowOpen={canWrite ? (n) => setEditing(n) : undefined}
        ariaLabel="Anunțuri"
        className="nb-table"
      />
    );
  }

  return (
    <Page className="nb-screen">
      <PageHeader
        title="Avizier online"
        subtitle="Anunțurile pe care le văd locatarii în aplicație."
        actions={
          <>
            <Button icon={<Icon name="refresh" />} onClick={reload}>Reîncarcă</Button>
            {canWrite && (
              <Button variant="primary" icon={<Icon name="plus" />} onClick={openNew}>
                Anunț nou <Kbd>N</Kbd>
              </Button>
            )}
          </>
        }
      />
      <div className="nb-tabs">
        <Tabs<Tab>
          ariaLabel="Anunțuri după stare"
          value={tab}
          onChange={setTab}
          tabs={[
            { value: 'current', label: 'Active și programate', count: board ? split.current.length : undefined },
            { value: 'expired', label: 'Expirate', count: board ? split.expired.length : undefined },
          ]}
        />
      </div>
      {truncated && <p className="nb-truncated">{truncated}</p>}
      {body}
      {editing !== undefined && (
        <NoticeFormSheet
          notice={editing}
          authorName={typeof user?.name === 'string' ? user.name : null}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            reload();
          }}
          onChanged={reload}
        />
      )}
      <ConfirmDialog
        open={withdrawing !== null}
        tone="danger"
        title="Retragi anunțul?"
        confirmLabel="Retrage anunțul"
        busy={withdrawBusy}
        message={withdrawing ? `„${withdrawing.title}” dispare din avizier pentru toți locatarii. Nu se poate anula.` : ''}
        onConfirm={() => void withdraw()}
        onClose={() => { if (!withdrawBusy) setWithdrawing(null); }}
      />
    </Page>
  );
}

