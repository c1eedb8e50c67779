// Reading of every amount a user types: "1.234,56", "1,234.56", "1 234,56".

/** Returns the amount, or null when the text is empty or not an amount. */
export function parseAmount(text: string | null | undefined): number | null {
  if (text == null) return null;
  let s = String(text).replace(/[\s\u00A0\u202F']/g, '');
  if (s.startsWith('+')) s = s.slice(1);
  if (s === '') return null;

  const lastComma = s.lastIndexOf(',');
  const lastDot = s.lastIndexOf('.');
  if (lastComma >= 0 && lastDot >= 0) {
    const mark = Math.max(lastComma, lastDot);
    s = s.slice(0, mark).replace(/[.,]/g, '') + '.' + s.slice(mark + 1);
  } else if (lastComma >= 0) {
    s = s.slice(0, lastComma).replace(/,/g, '') + '.' + s.slice(lastComma + 1);
  } else if (lastDot >= 0 && s.indexOf('.') !== lastDot) {
    s = s.replace(/\./g, '');
  }

  if (!/^-?(\d+(\.\d*)?|\.\d+)$/.test(s)) return null;
  const n = Number(s);
  return Number.isFinite(n) ? n : null;
}
