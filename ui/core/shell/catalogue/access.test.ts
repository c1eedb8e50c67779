import { describe, expect, it } from 'vitest';
import { buildGateContext, EMPTY_SNAPSHOT, type GateContext, type PermissionSnapshot } from '../stores/gate';
import { ROLES } from '../stores/roles';
import { featureForRoute, isVisible, visibleItems, visibleQuickActions } from './access';
import { CATALOGUE, QUICK_ACTIONS, SUGGESTED_ITEMS, itemById } from './catalogue';
import { guardAllows, navigableItems } from './guard';

function snap(role: string | null, perms: string[] = [], tenantId: string | null = '1', platform = false): PermissionSnapshot {
  return { ...EMPTY_SNAPSHOT, tenantId, role, isPlatformAdmin: platform, permissions: new Set(perms) };
}
const gateFor = (role: string | null, perms: string[] = [], platform = false): GateContext =>
  buildGateContext(snap(role, perms, '1', platform), null, false);
const ids = (g: GateContext) => visibleItems(g).map((i) => i.id);

describe('catalogue data', () => {
  it('has 77 items with unique ids, nine-letter access strings and known groups', () => {
    expect(CATALOGUE).toHaveLength(77);
    expect(new Set(CATALOGUE.map((i) => i.id)).size).toBe(77);
    for (const i of CATALOGUE) {
      expect(i.access, i.id).toMatch(/^[-RWP]{9}$/);
      expect(['principal', 'administrare', 'contabilitate']).toContain(i.group);
      expect(i.route.startsWith('/'), i.id).toBe(true);
      expect(i.label && i.description && i.keywords.length, i.id).toBeTruthy();
    }
  });

  it('quick actions and suggestions point at existing items', () => {
    for (const a of QUICK_ACTIONS) expect(itemById(a.target), a.id).toBeDefined();
    for (const id of SUGGESTED_ITEMS) expect(itemById(id), id).toBeDefined();
  });

  it('shares a route only between chitante and incaseaza-plata', () => {
    const byRoute = new Map<string, string[]>();
    for (const i of CATALOGUE) byRoute.set(i.route, [...(byRoute.get(i.route) ?? []), i.id]);
    const shared = [...byRoute.values()].filter((v) => v.length > 1);
    expect(shared).toEqual([['incaseaza-plata', 'chitante']]);
  });
});

describe('visibility', () => {
  it('follows the access letter of every role, and residents never leave "principal"', () => {
    for (const [index, role] of ROLES.entries()) {
      const g = gateFor(role);
      for (const item of CATALOGUE) {
        const offered = item.access[index] !== '-';
        const expected = role === 'resident' ? offered && item.group === 'principal' : offered;
        expect(isVisible(item, g), `${role} ${item.id}`).toBe(expected);
      }
    }
  });

  it.each([
    ['treasurer sees cash book and receipts', 'treasurer', ['registru-casa', 'chitante'], []],
    ['secretary sees none of cash book, receipts, analytics', 'secretary', [], ['registru-casa', 'chitante', 'analize']],
    ['resident never sees the leadership page', 'resident', ['acasa', 'facturi'], ['conducere']],
    // The letters read "Cenzor" as censor, but the administration-menu test compares the text as it comes.
    ['"Cenzor" takes the censor letter of a principal item', 'Cenzor', ['analize'], ['cenzor-ai']],
    ['"Administrator" takes the admin letter of a principal item', 'Administrator', ['sanatate-asociatii'], ['membri-roluri']],
  ])('%s', (_name, role, seen, unseen) => {
    const v = ids(gateFor(role));
    for (const id of seen) expect(v).toContain(id);
    for (const id of unseen) expect(v).not.toContain(id);
  });

  it('without a known role: principal items without a condition; conditions decide the rest', () => {
    expect(ids(gateFor(null))).toEqual(
      CATALOGUE.filter((i) => i.group === 'principal' && !i.gate).map((i) => i.id),
    );
    expect(ids(gateFor('stranger', ['reports.financial']))).toContain('analize');
    expect(ids(gateFor('stranger'))).not.toContain('analize');
  });

  it('platform administrators see everything, and the resident sections can be hidden', () => {
    expect(ids(gateFor('resident', [], true))).toHaveLength(77);
    const v = visibleItems(gateFor('admin'), ['mesaje', 'sondaje']).map((i) => i.id);
    expect(v).not.toContain('mesaje');
    expect(v).toContain('documente');
  });

  it('offers a quick action only with its target item', () => {
    const resident = visibleQuickActions(visibleItems(gateFor('resident'))).map((a) => a.id);
    expect(resident).toEqual(['transmite-index']);
    expect(visibleQuickActions(visibleItems(gateFor('admin')))).toHaveLength(QUICK_ACTIONS.length);
  });
});

describe('featureForRoute', () => {
  it.each([
    ['/finance/receipts', 'chitante'],
    ['/meetings', 'sedinte'],
    ['/meetings/15', 'sedinte'],
    ['/finance/funds/3/movements', 'fonduri'],
    ['/expense-claims/new', 'decontari'],
    ['/admin/apartments/12', null],
    ['/meetingsx', null],
    ['/nowhere', null],
  ])('%s → %s', (path, id) => {
    expect(featureForRoute(path)?.id ?? null).toBe(id);
  });

  it('takes the longest matching prefix route', () => {
    const items = [
      { ...CATALOGUE[0], id: 'short', route: '/a', matchPrefix: true },
      { ...CATALOGUE[0], id: 'long', route: '/a/b', matchPrefix: true },
    ];
    expect(featureForRoute('/a/b/c', items)?.id).toBe('long');
    expect(featureForRoute('/a/c', items)?.id).toBe('short');
  });
});

describe('route guard', () => {
  const all = ['reports.financial', 'bills.generate', 'payments.record_cash', 'accounting.view', 'users.manage'];
  it.each([
    // path, role, permissions, snapshot bound to an association, allowed
    ['/finance/receipts', 'resident', [], true, false],
    ['/finance/receipts', 'censor', all, true, true],
    ['/finance/receipts', 'treasurer', all, true, false],
    ['/finance/receipts/', 'treasurer', all, true, false],
    ['/accounting/bank-export', 'accountant', [], true, true],
    ['/accounting/bank-export', 'censor', all, true, false],
    ['/accounting/reports', 'censor', ['reports.financial'], true, true],
    ['/accounting/reports', 'censor', [], true, false],
    ['/admin/members', 'accountant', all, true, false],
    ['/admin/members', 'president', ['users.manage'], true, true],
    ['/admin/employees', 'censor', ['employees.view'], true, true],
    ['/admin/employees', 'committee_member', ['employees.view'], true, false],
    ['/admin/providers/7', 'secretary', all, true, false],
    ['/admin/providers-archive', 'secretary', [], false, true],
    ['/committee', 'treasurer', all, true, false],
    ['/dashboard', 'resident', [], true, true],
    ['/messages', 'resident', [], true, true],
    ['/meetings', 'resident', [], true, false],
    ['/meetings', 'resident', [], false, true],
    ['/ai-assistant', 'Cenzor', [], false, true],
    ['/ai-assistant', 'CENZOR', [], false, true],
    ['/ai-assistant', 'secretary', [], false, false],
    ['/finance/journal', 'unknown-role', [], true, true],
    ['/finance/journal', null, [], true, true],
    ['/', 'resident', [], true, true],
  ])('%s as %s (%j, tenant %s) → %s', (path, role, perms, bound, allowed) => {
    const snapshot = snap(role, perms as string[], bound ? '1' : null);
    const gate = buildGateContext(snapshot, null, false);
    expect(guardAllows(path, { gate, snapshotHasTenant: bound })).toBe(allowed);
  });

  it('lets platform administrators through everywhere', () => {
    const gate = buildGateContext(snap('resident', [], '1', true), null, false);
    expect(guardAllows('/admin/members', { gate, snapshotHasTenant: true })).toBe(true);
  });
});

describe('navigation', () => {
  it('hides what the guard would refuse although the letter offers it', () => {
    const gate = gateFor('treasurer', ['payments.record_cash', 'reports.financial']);
    expect(ids(gate)).toContain('chitante');
    const nav = navigableItems({ gate, snapshotHasTenant: true }).map((i) => i.id);
    expect(nav).not.toContain('chitante');
    expect(nav).not.toContain('registru-casa');
    expect(nav).toContain('mesaje');
    for (const item of navigableItems({ gate, snapshotHasTenant: true })) {
      expect(guardAllows(item.route, { gate, snapshotHasTenant: true }), item.id).toBe(true);
    }
  });
});
