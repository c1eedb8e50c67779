// Members and roles (/admin/members): who has access to the association and with which role, the
// invitations and role changes still waiting, the member's sheet and the invitation dialog.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { formatDate } from '../../core/format';
import { useAppContext, usePermissions } from '../../core/shell/stores';
import {
  Badge,
  Button,
  ConfirmDialog,
  DataTable,
  EmptyState,
  ErrorState,
  FilterBar,
  Icon,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  Select,
  StatusPill,
  toast,
  type Column,
} from '../../core/toolkit';
import { useSlashFocus } from '../_association-shared/useSlashFocus';
import { InviteDialog } from './InviteDialog';
import { MemberSheet } from './MemberSheet';
import { PendingPanel } from './PendingPanel';
import {
  cancelPending,
  changeRole,
  confirmPending,
  fetchInvitations,
  fetchMembers,
  fetchRoleChanges,
  removeMember,
  resendInvitation,
} from './members.data';
import {
  EMPTY_FILTERS,
  ROLE_OPTIONS,
  activeFilterCount,
  filterMembers,
  membersNoun,
  pendingItems,
  readInvitation,
  readMember,
  readRoleChange,
  roleChangeConfirmation,
  roleChangeOutcome,
  roleLabel,
  type Filters,
  type Invitation,
  type Member,
  type PendingAction,
  type PendingItem,
  type RoleChange,
  type StateFilter,
} from './members.logic';
import './members.css';

type Pending = { changes: RoleChange[]; invitations: Invitation[] };
type Asked = { kind: 'role'; member: Member; role: string } | { kind: 'remove'; member: Member } | null;

const INVITE_REFUSED = 'Nu ai dreptul să inviți membri.';

export default function Members() {
  const { gate } = usePermissions();
  const canManage = gate.can('users.manage');
  const { user } = useAppContext();
  const selfId = user?.id == null ? '' : String(user.id);

  const [members, setMembers] = useState<Member[] | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [pending, setPending] = useState<Pending>({ changes: [], invitations: [] });
  const [pendingAttempt, setPendingAttempt] = useState(0);
  const [running, setRunning] = useState<string | null>(null);
  const [filters, setFilters] = useState<Filters>(EMPTY_FILTERS);
  const [openId, setOpenId] = useState<string | null>(null);
  const [inviting, setInviting] = useState(false);
  const [asked, setAsked] = useState<Asked>(null);
  const [busy, setBusy] = useState(false);
  const searchBox = useRef<HTMLDivElement>(null);
  useSlashFocus(searchBox);

  // Members; a newer load drops an older one.
  useEffect(() => {
    const ctrl = new AbortController();
    setError(null);
    fetchMembers(ctrl.signal).then(
      (rows) => { if (!ctrl.signal.aborted) setMembers(rows.map(readMember).filter((m): m is Member => m !== null)); },
      (err) => { if (!ctrl.signal.aborted) setError(err); },
    );
    return () => ctrl.abort();
  }, [attempt]);

  // Both pending lists; each failure reads as an empty list.
  useEffect(() => {
    const ctrl = new AbortController();
    Promise.all([fetchRoleChanges(ctrl.signal), fetchInvitations(ctrl.signal)]).then(
      ([changes, invitations]) => {
        if (ctrl.signal.aborted) return;
        setPending({
          changes: changes.map(readRoleChange).filter((c): c is RoleChange => c !== null),
          invitations: invitations.map(readInvitation).filter((i): i is Invitation => i !== null),
        });
      },
      () => undefined,
    );
    return () => ctrl.abort();
  }, [pendingAttempt]);

  const reloadMembers = () => setAttempt((n) => n + 1);
  const reloadPending = () => setPendingAttempt((n) => n + 1);
  const reloadAll = useCallback(() => {
    setAttempt((n) => n + 1);
    setPendingAttempt((n) => n + 1);
  }, []);

  const all = members ?? [];
  const shown = useMemo(() => filterMembers(all, filters), [all, filters]);
  const items = useMemo(() => pendingItems(pending.changes, pending.invitations, canManage, selfId), [pending, canManage, selfId]);
  const openIndex = openId ? shown.findIndex((m) => m.id === openId) : -1;
  const openMember = openIndex >= 0 ? shown[openIndex] : null;

  const onPending = async (item: PendingItem, action: PendingAction) => {
    if (running) return;
    setRunning(`${item.kind}:${item.id}:${action}`);
    try {
      if (action === 'resend') {
        await resendInvitation(item.id);
        toast.ok('Invitația a fost retrimisă.');
        reloadPending();
      } else {
        await (action === 'confirm' ? confirmPending(item.kind, item.id) : cancelPending(item.kind, item.id));
        toast.ok(action === 'confirm' ? 'Confirmat.' : 'Anulat.');
        reloadAll();
      }
    } catch (err) {
      const title = action === 'resend' ? 'Nu am putut retrimite invitația' : action === 'confirm' ? 'Nu am putut confirma' : 'Nu am putut anula';
      toast.error(err, title);
    } finally {
      setRunning(null);
    }
  };

  const onAsked = async () => {
    if (!asked || busy) return;
    setBusy(true);
    const { member } = asked;
    try {
      if (asked.kind === 'role') {
        const question = roleChangeConfirmation(member, asked.role);
        await changeRole(member.id, asked.role);
        const outcome = roleChangeOutcome(question.raise, asked.role);
        if (outcome.tone === 'info') toast.info(outcome.title);
        else toast.ok(outcome.title);
        reloadAll();
      } else {
        await removeMember(member.id);
        toast.ok(`${member.name} a fost eliminat din asociație.`);
        if (openId === member.id) setOpenId(null);
        reloadAll();
      }
    } catch (err) {
      toast.error(err, asked.kind === 'role' ? 'Rolul nu a fost schimbat' : 'Membrul nu a fost eliminat');
    } finally {
      setBusy(false);
      setAsked(null);
    }
  };

  const columns: Column<Member>[] = useMemo(() => [
    {
      key: 'name', header: 'Nume', identity: true, priority: 'essential', width: 220, grow: true, sample: 'Elena Dumitrescu',
      sortValue: (m) => m.name,
      cell: (m) => (
        <span className="mem-name">
          <span className="mem-name__main">{m.name}</span>
          <span className="mem-name__sub">{m.email}</span>
        </span>
      ),
    },
    { key: 'email', header: 'Email', priority: 'high', width: 240, sample: 'demo.presedinte@domusvera.test', cell: (m) => m.email },
    {
      key: 'role', header: 'Rol', priority: 'high', width: 154, sample: 'Membru comitet ··', sortValue: (m) => roleLabel(m.role),
      cell: (m) => <Badge tone={m.role === 'admin' || m.role === 'president' ? 'brand' : 'neutral'}>{roleLabel(m.role)}</Badge>,
    },
    {
      key: 'apartments', header: 'Apartament', priority: 'normal', width: 170, sample: '12, 14',
      cell: (m) => (m.apartments.length > 0 ? m.apartments.map((a) => a.number).join(', ') : '—'),
    },
    {
      key: 'status', header: 'Stare', priority: 'essential', width: 104, sample: '· Inactiv ··',
      cell: (m) => <StatusPill label={m.active ? 'Activ' : 'Inactiv'} tone={m.active ? 'ok' : 'warn'} />,
    },
    {
      key: 'lastLogin', header: 'Ultima conectare', shortLabel: 'Conectare', priority: 'low', width: 142, align: 'right', sample: '16.03.2026',
      sortValue: (m) => m.lastLogin ?? '', cell: (m) => formatDate(m.lastLogin),
    },
  ], []);

  const inviteButton = (
    <span title={canManage ? undefined : INVITE_REFUSED}>
      <Button variant="primary" icon={<Icon name="plus" />} disabled={!canManage} onClick={() => setInviting(true)}>
        Invită membru
      </Button>
    </span>
  );

  let body;
  if (error && members === null) {
    body = <ErrorState title="Nu am putut încărca membrii" error={error} onRetry={reloadMembers} />;
  } else if (members !== null && members.length === 0) {
    body = (
      <EmptyState
        title="Nu există membri în asociație"
        description="Invită primul membru după ce serverul trimite lista de roluri disponibile."
        actions={inviteButton}
      />
    );
  } else if (members !== null && shown.length === 0) {
    body = (
      <EmptyState
        title="Niciun membru nu se potrivește"
        description={`Asociația are ${members.length} ${membersNoun(members.length)}, dar filtrele curente ascund toate rândurile.`}
        actions={<Button onClick={() => setFilters(EMPTY_FILTERS)}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = (
      <DataTable
        rows={shown}
        columns={columns}
        rowKey={(m) => m.id}
        loading={members === null}
        defaultSort={{ key: 'name', dir: 'asc' }}
        onRowClick={(m) => setOpenId(m.id)}
        activeRowKey={openId}
        ariaLabel="Membrii asociației"
      />
    );
  }

  const question = asked?.kind === 'role' ? roleChangeConfirmation(asked.member, asked.role) : null;
  return (
    <Page className="mem-page">
      <PageHeader
        title="Membri și roluri"
        subtitle="Invită utilizatori, verifică accesul și ajustează rolurile din asociație."
        actions={
          <>
            <Button icon={<Icon name="refresh" />} onClick={reloadAll}>Reîncarcă</Button>
            {inviteButton}
          </>
        }
      />
      {items.length > 0 && <PendingPanel items={items} running={running} onAction={(i, a) => void onPending(i, a)} />}
      <FilterBar
        activeCount={activeFilterCount(filters)}
        onReset={() => setFilters(EMPTY_FILTERS)}
        end={members && <ResultCount shown={shown.length} total={members.length} noun={membersNoun(members.length)} />}
      >
        <div ref={searchBox}>
          <SearchField
            value={filters.search}
            onChange={(search) => setFilters((f) => ({ ...f, search }))}
            placeholder="Nume sau email…"
            ariaLabel="Caută membri"
            shortcutHint="/"
          />
        </div>
        <Select
          aria-label="Rol"
          value={filters.role}
          placeholder="Toate rolurile"
          options={ROLE_OPTIONS.map((r) => ({ value: r.value, label: r.label }))}
          onChange={(role) => setFilters((f) => ({ ...f, role }))}
          width={170}
        />
        <Select
          aria-label="Stare"
          value={filters.state}
          placeholder="Toți membrii"
          options={[{ value: 'active', label: 'Activi' }, { value: 'inactive', label: 'Inactivi' }]}
          onChange={(state) => setFilters((f) => ({ ...f, state: state as StateFilter }))}
          width={150}
        />
      </FilterBar>
      {body}
      {openMember && (
        <MemberSheet
          member={openMember}
          position={openIndex}
          count={shown.length}
          canManage={canManage}
          busy={busy}
          onClose={() => setOpenId(null)}
          onNavigate={(delta) => {
            const next = shown[openIndex + delta];
            if (next) setOpenId(next.id);
          }}
          onChangeRole={(member, role) => setAsked({ kind: 'role', member, role })}
          onRemove={(member) => setAsked({ kind: 'remove', member })}
        />
      )}
      {inviting && <InviteDialog onClose={() => setInviting(false)} onSent={() => { setInviting(false); reloadAll(); }} />}
      <ConfirmDialog
        open={asked !== null}
        tone={asked?.kind === 'remove' ? 'danger' : question?.raise ? 'warn' : 'neutral'}
        title={asked?.kind === 'remove' ? 'Elimini membrul?' : question?.title ?? ''}
        message={asked?.kind === 'remove' ? `${asked.member.name} va pierde accesul la această asociație.` : question?.message}
        confirmLabel={asked?.kind === 'remove' ? 'Elimină' : 'Confirmă'}
        busy={busy}
        onConfirm={() => void onAsked()}
        onClose={() => setAsked(null)}
      />
    </Page>
  );
}
