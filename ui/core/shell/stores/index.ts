// The shell's process-wide stores, as screens and the sign-in module import them.
export { appContext, useAppContext, setLogoutHandler, parseTenants, parseApartments } from './appContext';
export type { AppContextState, Tenant, ApartmentOption, UserRecord } from './appContext';
export {
  permissions,
  can,
  usePermissions,
  wirePermissionEvents,
  parseSnapshot,
  buildGateContext,
  EMPTY_SNAPSHOT,
  NO_RIGHT_MESSAGE,
} from './permissions';
export type { PermissionSnapshot, GateContext, PermissionState } from './permissions';
export {
  workPeriod,
  useWorkPeriod,
  useScreenPeriod,
  periodFromUrl,
  parsePeriodQuery,
  periodQuery,
  isValidPeriod,
  defaultPeriod,
  shiftPeriod,
  setAddressReplacer,
} from './workPeriod';
export type { Period } from './workPeriod';
export { displayPreferences, useDisplayPreferences } from './displayPreferences';
export type { DisplayPreferences, ThemeChoice } from './displayPreferences';
export { recentRoutes, useRecentRoutes } from './recentRoutes';
export { residentSections, useResidentHidden, RESIDENT_SECTION_ITEMS } from './residentSections';
export { ROLES, normalizeRole, roleLabel } from './roles';
export type { Role } from './roles';
export * as shellEvents from './events';
