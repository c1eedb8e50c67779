import { describe, expect, it } from 'vitest';
import { ROLES, roleLabel } from './roles';

describe('role names', () => {
  it.each<[string, string | null | undefined, string | null | undefined, string]>([
    ['the service label wins', 'treasurer', 'Casier', 'Casier'],
    ['a blank service label is ignored', 'treasurer', '  ', 'Trezorier'],
    ['vice-president without a label', 'vice_president', undefined, 'Vicepreședinte'],
    ['secretary without a label', 'secretary', null, 'Secretar'],
    ['the service spelling "cenzor"', 'cenzor', null, 'Cenzor'],
    ['upper case from an older service', 'TREASURER', null, 'Trezorier'],
    ['the platform administrator', 'platform_admin', null, 'Administrator platformă'],
    ['a role this version does not know', 'auditor_extern', null, 'auditor_extern'],
    ['no role', null, null, '—'],
    ['an empty role', '', undefined, '—'],
  ])('%s', (_name, role, label, expected) => {
    expect(roleLabel(role, label)).toBe(expected);
  });

  it('names every role of the access matrix in Romanian, never by its key', () => {
    for (const role of ROLES) expect(roleLabel(role)).not.toBe(role);
  });
});
