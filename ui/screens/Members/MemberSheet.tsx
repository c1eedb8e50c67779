// The member's sheet: state, role and dates, the role select with "Schimbă rolul", the apartments,
// removal, and the walk to the previous and next member.
import { useEffect, useState } from 'react';
import { formatDate, formatInteger } from '../../core/format';
import { Button, Field, Icon, InlineNote, Select, Sheet, StatusPill } from '../../core/toolkit';
import { ROLE_OPTIONS, roleLabel, type Member } from './members.logic';

export interface MemberSheetProps {
  member: Member;
  position: number;
  count: number;
  canManage: boolean;
  busy: boolean;
  onClose: () => void;
  onNavigate: (delta: -1 | 1) => void;
  onChangeRole: (member: Member, role: string) => void;
  onRemove: (member: Member) => void;
}

export function MemberSheet({ member, position, count, canManage, busy, onClose, onNavigate, onChangeRole, onRemove }: MemberSheetProps) {
  const [role, setRole] = useState(member.role);
  useEffect(() => setRole(member.role), [member.id, member.role]);
  const chosen = ROLE_OPTIONS.find((r) => r.value === role);
  const canChange = canManage && ROLE_OPTIONS.length > 0 && role !== member.role && role !== '';

  return (
    <Sheet
      open
      width={560}
      onClose={onClose}
      title={member.name}
      subtitle={`${member.email} · ${roleLabel(member.role)}`}
      actions={
        <Button variant="danger" size="sm" icon={<Icon name="trash" />} disabled={!canManage || busy} onClick={() => onRemove(member)}>
          Elimină membrul
        </Button>
      }
      footer={
        <div className="mem-sheet__foot">
          <span className="mem-sheet__pos">{`${position + 1} din ${count}`}</span>
          <Button size="sm" icon={<Icon name="chevronLeft" />} disabled={position <= 0} onClick={() => onNavigate(-1)}>Anteriorul</Button>
          <Button size="sm" iconEnd={<Icon name="chevronRight" />} disabled={position >= count - 1} onClick={() => onNavigate(1)}>Următorul</Button>
        </div>
      }
    >
      <div className="mem-sheet">
        <StatusPill label={member.active ? 'Activ' : 'Inactiv'} tone={member.active ? 'ok' : 'warn'} />
        <dl className="mem-facts">
          <div><dt>Rol</dt><dd>{roleLabel(member.role)}</dd></div>
          <div><dt>Apartamente</dt><dd>{formatInteger(member.apartments.length)}</dd></div>
          <div><dt>Invitat la</dt><dd>{formatDate(member.joinedAt)}</dd></div>
          <div><dt>Ultima conectare</dt><dd>{formatDate(member.lastLogin)}</dd></div>
        </dl>
        <section className="mem-sheet__role">
          <Field label="Rol în asociație">
            <Select value={role} options={ROLE_OPTIONS.map((r) => ({ value: r.value, label: r.label }))} onChange={setRole} disabled={!canManage || busy} />
          </Field>
          <p className="mem-sheet__perms">
            {chosen && chosen.permissions.length > 0 ? chosen.permissions.join(', ') : 'Serverul nu a trimis permisiuni pentru rolul acesta.'}
          </p>
          <Button variant="primary" disabled={!canChange} loading={busy} onClick={() => onChangeRole(member, role)}>
            Schimbă rolul
          </Button>
        </section>
        <section>
          <h3 className="mem-sheet__heading">Apartamente</h3>
          {member.apartments.length === 0 ? (
            <p className="mem-sheet__muted">Membrul nu are apartamente active în răspunsul curent.</p>
          ) : (
            <ul className="mem-sheet__apts">
              {member.apartments.map((a) => <li key={a.id}>Ap. {a.number}</li>)}
            </ul>
          )}
        </section>
        <InlineNote>
          Endpointul membrilor trimite doar membrii activi și nu include ultima conectare în forma citită aici; câmpurile lipsă rămân marcate cu „—”.
        </InlineNote>
      </div>
    </Sheet>
  );
}
