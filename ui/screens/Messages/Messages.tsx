// The messages screen (/messages): the association's announcements with filters, the detail sheet
// and the compose sheet, and the direct conversations with the association or its members.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { usePagedRecords } from '../../core/data';
import { isLetterShortcut, shortcutAllowed } from '../../core/format';
import { useAppContext, usePermissions } from '../../core/shell/stores';
import {
  Badge,
  Button,
  DataTable,
  DateField,
  EmptyState,
  ErrorState,
  FilterBar,
  Icon,
  Kbd,
  LoadingOverlay,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  Segmented,
  Select,
  SkeletonTable,
  StatusPill,
  sortRows,
  toast,
  type Column,
  type SortState,
} from '../../core/toolkit';
import { canWriteCommunication } from '../_communication-shared/communication';
import { ComposeSheet } from './ComposeSheet';
import { DirectMessages } from './DirectMessages';
import { MessageDetail } from './MessageDetail';
import { fetchConversations, fetchMessagesPage, markAllRead } from './messages.data';
import {
  activeFilterCount,
  announcementsOf,
  COMPOSE_TYPES,
  dateSortValue,
  directSectionLabel,
  directUnreadTotal,
  EMPTY_FILTERS,
  filterMessages,
  hiddenByFiltersText,
  PAGE_SIZE,
  mergeDetail,
  messagesNoun,
  priorityLabel,
  readConversation,
  readMessage,
  typeLabel,
  unreadCount,
  unreadText,
  type Conversation,
  type Filters,
  type MessageRow,
  type RawMessage,
  type ReadFilter,
} from './messages.logic';
import './messages.css';

type Section = 'announcements' | 'direct';

const DEFAULT_SORT: SortState = { key: 'sent_at', dir: 'desc' };

const COLUMNS: Column<MessageRow>[] = [
  {
    key: 'read',
    header: 'Stare',
    priority: 'essential',
    width: 92,
    minWidth: 92,
    sortValue: (r) => (r.isRead ? 1 : 0),
    cell: (r) => <StatusPill label={r.isRead ? 'Citit' : 'Necitit'} tone={r.isRead ? 'neutral' : 'brand'} />,
  },
  {
    key: 'participants',
    header: 'Expeditor / destinatar',
    shortLabel: 'Expeditor',
    priority: 'essential',
    identity: true,
    width: 230,
    minWidth: 170,
    grow: true,
    sortValue: (r) => r.sender.toLocaleLowerCase('ro'),
    cell: (r) => (
      <div className="msg-two-lines">
        <span className="msg-sender">{r.sender}</span>
        <span className="msg-dim">Către: {r.recipient}</span>
      </div>
    ),
  },
  {
    key: 'subject',
    header: 'Subiect',
    priority: 'essential',
    width: 260,
    minWidth: 200,
    grow: true,
    sortValue: (r) => r.subject.toLocaleLowerCase('ro'),
    cell: (r) => (
      <div className="msg-two-lines">
        <span className={r.isRead ? 'msg-subject' : 'msg-subject msg-subject--unread'}>{r.subject}</span>
        <span className="msg-dim">{r.excerpt}</span>
      </div>
    ),
  },
  {
    key: 'type',
    header: 'Tip',
    priority: 'normal',
    width: 116,
    minWidth: 116,
    sortValue: (r) => typeLabel(r.type).label,
    cell: (r) => <Badge tone={typeLabel(r.type).tone}>{typeLabel(r.type).label}</Badge>,
  },
  {
    key: 'priority',
    header: 'Prioritate',
    shortLabel: 'Prio.',
    priority: 'low',
    width: 112,
    minWidth: 100,
    sortValue: (r) => r.priority,
    cellTone: (r) => (r.priority === 'urgent' ? 'danger' : null),
    cell: (r) => priorityLabel(r.priority),
  },
  { key: 'sent_at', header: 'Dată', priority: 'high', width: 112, sample: '31.12.2026', numeric: true, descFirst: true, sortValue: dateSortValue, cell: (r) => r.dateText },
];

export default function Messages() {
  const { gate } = usePermissions();
  const { user } = useAppContext();
  const canWrite = canWriteCommunication(gate.role, gate.isPlatformAdmin);
  const [section, setSection] = useState<Section>('announcements');

  // Announcements, page by page.
  const [attempt, setAttempt] = useState(0);
  const { records, setRecords, loading, loadingMore, error } = usePagedRecords<RawMessage>(fetchMessagesPage, PAGE_SIZE, [attempt]);
  const [filters, setFilters] = useState<Filters>(EMPTY_FILTERS);
  const [sort, setSort] = useState<SortState | null>(DEFAULT_SORT);
  const [openId, setOpenId] = useState<string | null>(null);
  const [composing, setComposing] = useState(false);
  const [marking, setMarking] = useState(false);
  const searchBox = useRef<HTMLDivElement>(null);

  // Direct conversations: read at the start (for the section's count) and on entering the section.
  const [conversations, setConversations] = useState<Conversation[] | null>(null);
  const [conversationsError, setConversationsError] = useState<unknown>(null);
  const [conversationsAttempt, setConversationsAttempt] = useState(0);

  const reload = useCallback(() => setAttempt((n) => n + 1), []);

  useEffect(() => {
    const ctrl = new AbortController();
    setConversationsError(null);
    fetchConversations(ctrl.signal).then(
      (list) => {
        if (!ctrl.signal.aborted) setConversations(list.map(readConversation));
      },
      (err) => {
        if (!ctrl.signal.aborted) setConversationsError(err);
      },
    );
    return () => ctrl.abort();
  }, [conversationsAttempt]);
  const reloadConversations = useCallback(() => setConversationsAttempt((n) => n + 1), []);

  const chooseSection = (next: Section) => {
    setSection(next);
    if (next === 'direct') reloadConversations();
  };

  // Derived values.
  // Each page adds rows to a new list of the same records: a record is read once, not once per page.
  const readCache = useRef(new WeakMap<RawMessage, MessageRow>());
  const rows = useMemo(
    () =>
      records.map((r) => {
        let row = readCache.current.get(r);
        if (!row) {
          row = readMessage(r);
          readCache.current.set(r, row);
        }
        return row;
      }),
    [records],
  );
  const all = useMemo(() => announcementsOf(rows), [rows]);
  const filtered = useMemo(() => filterMessages(rows, filters), [rows, filters]);
  const ordered = useMemo(() => {
    const column = COLUMNS.find((c) => c.key === sort?.key);
    return sort && column?.sortValue ? sortRows(filtered, column.sortValue, sort.dir) : filtered;
  }, [filtered, sort]);
  const unread = unreadCount(rows);
  const directUnread = directUnreadTotal(conversations ?? []);
  const openIndex = openId ? ordered.findIndex((r) => r.id === openId) : -1;
  const openRow = openId ? rows.find((r) => r.id === openId) ?? null : null;

  const openCompose = useCallback(() => {
    if (canWrite) setComposing(true);
  }, [canWrite]);

  // "/" focuses the search, "n" composes; never while typing or behind a dialog.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (section !== 'announcements' || openId !== null || composing) return;
      if (e.key === '/' && shortcutAllowed(e)) {
        const input = searchBox.current?.querySelector('input');
        if (input) {
          e.preventDefault();
          input.focus();
          input.select();
        }
      } else if (isLetterShortcut(e, 'n')) {
        e.preventDefault();
        openCompose();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [section, openId, composing, openCompose]);

  const markAll = async () => {
    if (marking) return;
    setMarking(true);
    try {
      await markAllRead();
      toast.ok('Toate mesajele au fost marcate ca citite.');
      reload();
    } catch (err) {
      toast.error(err, 'Nu am putut marca mesajele ca citite');
    }
    setMarking(false);
  };

  const setFilter = <K extends keyof Filters>(key: K, value: Filters[K]) => setFilters((f) => ({ ...f, [key]: value }));

  let body;
  if (error) {
    body = <ErrorState title="Nu am putut încărca mesajele" error={error} onRetry={reload} />;
  } else if (loading && rows.length === 0) {
    body = <SkeletonTable columns={6} rows={16} />;
  } else if (all.length === 0) {
    body = (
      <EmptyState
        icon={<Icon name="message" size={22} />}
        title="Nu există mesaje"
        description="Mesajele trimise către locatari sau primite de la asociație vor apărea aici."
        actions={canWrite && <Button variant="primary" icon={<Icon name="plus" />} onClick={openCompose}>Compune mesaj</Button>}
      />
    );
  } else if (filtered.length === 0) {
    body = (
      <EmptyState
        title="Niciun mesaj nu se potrivește"
        description={hiddenByFiltersText(all.length)}
        actions={<Button onClick={() => setFilters(EMPTY_FILTERS)}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = (
      <DataTable
        rows={ordered}
        columns={COLUMNS}
        rowKey={(r) => r.id}
        manualSort
        sort={sort}
        onSortChange={setSort}
        rowHeight={52}
        frozenFirstColumn
        secondaryRow
        activeRowKey={openId}
        onRowClick={(r) => setOpenId(r.id)}
        onRowOpen={(r) => setOpenId(r.id)}
        ariaLabel="Anunțuri"
        className="msg-table"
      />
    );
  }

  return (
    <Page className="msg-screen">
      <PageHeader
        title="Mesaje"
        subtitle="Anunțuri și notificări trimise locatarilor, cu filtrare rapidă și compunere pe apartamente."
        actions={
          section === 'announcements' && (
            <>
              <Button icon={<Icon name="refresh" />} onClick={reload}>Reîncarcă</Button>
              <Button icon={<Icon name="check" />} onClick={() => void markAll()} disabled={marking}>Marchează citite</Button>
              {canWrite && (
                <Button variant="primary" icon={<Icon name="plus" />} onClick={openCompose}>
                  Compune <Kbd>N</Kbd>
                </Button>
              )}
            </>
          )
        }
      />
      <div className="msg-sections">
        <Segmented<Section>
          ariaLabel="Secțiune"
          value={section}
          onChange={chooseSection}
          options={[
            { value: 'announcements', label: 'Anunțuri' },
            { value: 'direct', label: directSectionLabel(directUnread) },
          ]}
        />
      </div>
      {section === 'announcements' ? (
        <>
          <FilterBar
            activeCount={activeFilterCount(filters)}
            onReset={() => setFilters(EMPTY_FILTERS)}
            end={
              <span className="msg-counts">
                {loadingMore && <span className="msg-dim">Se încarcă restul…</span>}
                {!error && !(loading && rows.length === 0) && (
                  <>
                    <span className={unread > 0 ? 'msg-unread msg-unread--some' : 'msg-unread'}>{unreadText(unread)}</span>
                    <ResultCount shown={filtered.length} total={all.length} noun={messagesNoun(all.length)} />
                  </>
                )}
              </span>
            }
          >
            <div ref={searchBox}>
              <SearchField
                value={filters.search}
                onChange={(v) => setFilter('search', v)}
                placeholder="Subiect sau conținut…"
                ariaLabel="Caută"
                shortcutHint="/"
              />
            </div>
            <Select
              aria-label="Citire"
              value={filters.read}
              options={[
                { value: 'all', label: 'Toate' },
                { value: 'unread', label: 'Necitite' },
                { value: 'read', label: 'Citite' },
              ]}
              onChange={(v) => setFilter('read', v as ReadFilter)}
              width={130}
            />
            <Select
              aria-label="Tip"
              value={filters.type}
              placeholder="Toate tipurile"
              options={COMPOSE_TYPES.map((t) => ({ value: t, label: typeLabel(t).label }))}
              onChange={(v) => setFilter('type', v)}
              width={150}
            />
            <label className="msg-date-filter">
              <span>De la</span>
              <DateField aria-label="De la" value={filters.from} onChange={(v) => setFilter('from', v)} width={150} />
            </label>
            <label className="msg-date-filter">
              <span>Până la</span>
              <DateField aria-label="Până la" value={filters.to} onChange={(v) => setFilter('to', v)} width={150} />
            </label>
          </FilterBar>
          <div className="msg-body">
            {body}
            {marking && <LoadingOverlay label="Se actualizează mesajele…" />}
          </div>
        </>
      ) : (
        <DirectMessages
          conversations={conversations}
          error={conversationsError}
          userId={user?.id}
          onReload={reloadConversations}
          onAnnouncementsChanged={reload}
        />
      )}
      {openRow && (
        <MessageDetail
          row={openRow}
          position={openIndex}
          count={ordered.length}
          onClose={() => setOpenId(null)}
          onNavigate={(delta) => {
            const next = ordered[openIndex + delta];
            if (next) setOpenId(next.id);
          }}
          onLoaded={(detail) => setRecords((list) => mergeDetail(list, detail))}
        />
      )}
      {composing && (
        <ComposeSheet
          onClose={() => setComposing(false)}
          onSent={() => {
            setComposing(false);
            reload();
          }}
        />
      )}
    </Page>
  );
}
