// Formatting and parsing by Romanian rules, shared by every screen.
export {
  toNumber, formatMoney, formatLei, formatLeiRounded, formatMoneyOrDash, formatInteger,
  formatQuantity, formatDecimal, formatDecimalPlain, formatPercent, roundTo, round2, sameAmount, clamp,
} from './numbers';
export { parseAmount } from './parse';
export {
  MONTH_NAMES, MONTH_SHORT_NAMES, formatDate, formatDateLong, formatDateTime, toIsoDate, todayIso,
  daysUntil, monthName, monthShortName, formatPeriod, formatPeriodShort, periodIndex,
} from './dates';
export { humanize, foldText, compareApartmentNumbers, pluralRo, countWithDe, groupRuns } from './text';
export type { Run } from './text';
export { CSV_SEPARATOR, csvCell, csvRow, toCsv, csvBytes, downloadCsv } from './csv';
export { NARROW_MAX_WIDTH, isNarrowScreen, subscribeNarrowScreen, useNarrowScreen } from './screen';
export { shortcutAllowed, isLetterShortcut, isApplePlatform, modShortcut } from './shortcut';
