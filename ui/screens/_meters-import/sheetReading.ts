// Reading spreadsheets the user brings in (readings, meters, people): what kind of file it is, how its
// text is decoded and split, how cells of a workbook become text, which row holds the column titles and
// which column holds which field, and the keys rows are matched on. Nothing here touches the DOM or the
// network, so every import reads files the same way and the rules are tested on their own.
import { foldText } from '../../core/format';
import { parseAmount } from '../../core/format/parse';

// ---------------------------------------------------------------------------------------------------
// File kind

export type FileKind = 'pdf' | 'spreadsheet' | 'xls' | 'image' | 'unsupported';

const IMAGE_NAME = /\.(jpe?g|png|webp|heic|heif|gif|bmp)$/i;

/** The kind of a file from its first bytes, else from its name (and MIME type for images). */
export function fileKind(head: Uint8Array, name: string, mime = ''): FileKind {
  const b = (i: number) => (i < head.length ? head[i] : -1);
  const ascii = (from: number, text: string) => [...text].every((c, i) => b(from + i) === c.charCodeAt(0));
  if (ascii(0, '%PDF')) return 'pdf';
  if (b(0) === 0x50 && b(1) === 0x4b && b(2) === 0x03 && b(3) === 0x04) return 'spreadsheet';
  if (b(0) === 0xd0 && b(1) === 0xcf && b(2) === 0x11 && b(3) === 0xe0) return 'xls';
  if (b(0) === 0xff && b(1) === 0xd8 && b(2) === 0xff) return 'image';
  if (b(0) === 0x89 && ascii(1, 'PNG')) return 'image';
  if (ascii(0, 'GIF') || ascii(0, 'RIFF') || ascii(4, 'ftyp')) return 'image';
  const lower = name.toLowerCase();
  if (/\.(csv|txt|tsv)$/.test(lower)) return 'spreadsheet';
  if (IMAGE_NAME.test(lower) || mime.toLowerCase().startsWith('image/')) return 'image';
  if (lower.endsWith('.xls')) return 'xls';
  if (lower.endsWith('.pdf')) return 'pdf';
  return 'unsupported';
}

export interface PickedFile {
  name: string;
  kind: FileKind;
}

/** Several files make one import only when they are all photos of one sheet. */
export function pickedFilesProblem(files: PickedFile[]): string | null {
  const odd = files.find((f) => f.kind === 'unsupported');
  if (odd) return `Formatul fișierului „${odd.name}” nu e acceptat. Folosește Excel (.xlsx), CSV, PDF sau o fotografie.`;
  if (files.length > 1 && files.some((f) => f.kind !== 'image'))
    return 'Alege un singur fișier, sau mai multe fotografii ale aceluiași centralizator.';
  return null;
}

// ---------------------------------------------------------------------------------------------------
// Text files

/** UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped), else Windows-1250, else Latin-1. */
export function decodeText(bytes: Uint8Array): string {
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  } catch {
    // Not UTF-8: Romanian files from older programs are Windows-1250.
  }
  try {
    return new TextDecoder('windows-1250', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('latin1').decode(bytes);
  }
}

const DELIMITERS = [';', '\t', ',', '|'] as const;

/** The delimiter used most often in the first 12 non-blank lines; on a tie the earlier of ; tab , |. */
export function detectDelimiter(text: string): string {
  const lines = text.split(/\r\n|\r|\n/).filter((l) => l.trim() !== '').slice(0, 12);
  let best: string = DELIMITERS[0];
  let bestCount = -1;
  for (const d of DELIMITERS) {
    let count = 0;
    for (const l of lines) count += l.split(d).length - 1;
    if (count > bestCount) {
      best = d;
      bestCount = count;
    }
  }
  return best;
}

/** Rows of trimmed fields; quoted fields may hold the delimiter, line ends and doubled quotes. */
export function splitCsv(text: string, delimiter = detectDelimiter(text)): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  let atFieldStart = true;
  const endField = () => {
    row.push(field.trim());
    field = '';
    atFieldStart = true;
  };
  const endRow = () => {
    endField();
    rows.push(row);
    row = [];
  };
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"') {
        if (text[i + 1] === '"') {
          field += '"';
          i++;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c === '"' && atFieldStart && field.trim() === '') {
      quoted = true;
      field = '';
      atFieldStart = false;
    } else if (c === delimiter) {
      endField();
    } else if (c === '\r' || c === '\n') {
      if (c === '\r' && text[i + 1] === '\n') i++;
      endRow();
    } else {
      field += c;
      if (c !== ' ' && c !== '\t') atFieldStart = false;
    }
  }
  // A last row without a line end still counts.
  if (field !== '' || row.length > 0) endRow();
  return rows;
}

// ---------------------------------------------------------------------------------------------------
// Workbook cells

/** A workbook cell as text: a date as its UTC day, a number to six decimals, other text tidied. */
export function cellText(value: unknown): string {
  if (value == null) return '';
  if (value instanceof Date) {
    if (Number.isNaN(value.getTime())) return '';
    const p = (n: number) => String(n).padStart(2, '0');
    return `${value.getUTCFullYear()}-${p(value.getUTCMonth() + 1)}-${p(value.getUTCDate())}`;
  }
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return '';
    return String(Number(value.toFixed(6)));
  }
  return String(value).replace(/\s+/g, ' ').trim();
}

export interface Sheet {
  name: string;
  rows: string[][];
}

export const EMPTY_FILE = 'Fișierul nu conține date. Verifică dacă foaia e goală sau dacă e fișierul potrivit.';

/** Sheets that hold at least one non-empty cell. */
export function nonEmptySheets(sheets: Sheet[]): Sheet[] {
  return sheets.filter((s) => s.rows.some((r) => r.some((c) => c.trim() !== '')));
}

// ---------------------------------------------------------------------------------------------------
// Column titles

export type Field = 'apartment' | 'building' | 'staircase' | 'utility' | 'serial' | 'oldIndex' | 'newIndex' | 'consumption' | 'date';

export const FIELD_LABELS: Record<Field, string> = {
  apartment: 'Apartament',
  building: 'Bloc',
  staircase: 'Scară',
  utility: 'Tip contor / utilitate',
  serial: 'Serie contor',
  oldIndex: 'Index anterior',
  newIndex: 'Index nou',
  consumption: 'Consum (când lipsește Index nou)',
  date: 'Data citirii',
};

export const FIELDS = Object.keys(FIELD_LABELS) as Field[];

/** Folded, every run of characters other than a–z and 0–9 one blank. */
export function normHeader(text: string): string {
  return foldText(text).replace(/[^a-z0-9]+/g, ' ').trim();
}

// Each pattern is tried on the normalised title; the best score of a field and column counts.
const PATTERNS: [Field, RegExp, number][] = [
  ['newIndex', /\b(new index|index new)\b/, 10],
  ['newIndex', /\bindex (nou|noua|curent|actual|final|citit|citire|luna)\b/, 10],
  ['newIndex', /\bcitirea? (noua|curenta|actuala|luna)\b/, 9],
  ['newIndex', /^(index nou direct|index nou)$/, 10],
  ['newIndex', /^(citire|citiri|valoare citita|valoare noua|valoare)$/, 6],
  ['newIndex', /^index$/, 6],
  ['newIndex', /^(idx|ind) ?(nou|n)$/, 8],
  ['newIndex', /\bindex\b/, 3],
  ['oldIndex', /\b(old index|index old)\b/, 10],
  ['oldIndex', /\bindex (vechi|anterior|precedent|initial|inceput|inainte|luna trecuta|start)\b/, 10],
  ['oldIndex', /\b(ultimul|ultima|penultimul) (index|citire)\b/, 9],
  ['oldIndex', /\bcitire (veche|anterioara|precedenta)\b/, 9],
  ['oldIndex', /^(index )?(vechi|anterior|precedent)$/, 8],
  ['oldIndex', /^(idx|ind) ?(vechi|v|ant)$/, 8],
  ['consumption', /^(consum|consumat|consum total|consum mc|diferenta)$/, 9],
  ['consumption', /\b(consum|consumat)\b/, 7],
  ['apartment', /\b(apartament|apartamentul)\b/, 9],
  ['apartment', /^(nr\.? ?)?(ap|apt)\.? ?\d*$/, 9],
  ['apartment', /^(nr|numar|nr ap|numar ap)$/, 4],
  ['apartment', /\b(nr ap|numar ap)\b/, 9],
  ['building', /^(bloc|bl|cladire|cladirea)$/, 9],
  ['building', /\b(bloc|cladire)\b/, 6],
  ['staircase', /^(scara|sc|tronson|tronsonul)$/, 9],
  ['staircase', /\b(scara|tronson)\b/, 6],
  ['utility', /\b(tip contor|tip utilitate|utilitate|utilitatea|serviciu|serviciul)\b/, 9],
  ['utility', /^(tip|natura|categorie|denumire|denumire contor)$/, 7],
  ['utility', /\btip\b/, 5],
  ['utility', /^contor$/, 4],
  ['serial', /\b(serie|seria|serial|serie contor|serie apometru|serie contor apa)\b/, 10],
  ['serial', /\b(nr|numar|cod|id) ?(de )?(contor|apometru)\b/, 9],
  ['serial', /^(contor|apometru)$/, 4],
  ['serial', /\b(nr|numar) ?serie\b/, 10],
  ['date', /(^data( citirii| citire)?\b|\bdate\b)/, 8],
];

const WEIGHTS: Record<Field, number> = {
  newIndex: 3, serial: 2, apartment: 2, oldIndex: 1.5, utility: 1, building: 0.6, staircase: 0.6, consumption: 0.6, date: 0.3,
};

export type Mapping = Partial<Record<Field, number>>;

export interface HeaderMatch {
  row: number;  // -1 when no row looks like titles
  mapping: Mapping;
  score: number;
}

/** Maps a row of titles: the best (field, column) pairs first, each field and column taken once. */
export function mapHeaderRow(cells: string[]): { mapping: Mapping; score: number } {
  const candidates: { field: Field; column: number; score: number }[] = [];
  cells.forEach((cell, column) => {
    const text = normHeader(cell);
    if (text === '') return;
    const best = new Map<Field, number>();
    for (const [field, pattern, score] of PATTERNS)
      if (pattern.test(text) && score > (best.get(field) ?? 0)) best.set(field, score);
    for (const [field, score] of best) candidates.push({ field, column, score });
  });
  candidates.sort((a, b) => b.score - a.score || a.column - b.column);
  const mapping: Mapping = {};
  const taken = new Set<number>();
  let score = 0;
  for (const c of candidates) {
    if (mapping[c.field] !== undefined || taken.has(c.column)) continue;
    mapping[c.field] = c.column;
    taken.add(c.column);
    score += (WEIGHTS[c.field] * c.score) / 10;
  }
  return { mapping, score };
}

/** The row of titles among the first 40: one giving a new index, a serial or an apartment, best score. */
export function findHeaderRow(rows: string[][]): HeaderMatch {
  let best: HeaderMatch = { row: -1, mapping: {}, score: 0 };
  rows.slice(0, 40).forEach((cells, row) => {
    if (cells.filter((c) => c.trim() !== '').length < 2) return;
    const m = mapHeaderRow(cells);
    if (m.mapping.newIndex === undefined && m.mapping.serial === undefined && m.mapping.apartment === undefined) return;
    if (best.row < 0 || m.score > best.score + 1e-9) best = { row, mapping: m.mapping, score: m.score };
  });
  return best;
}

/** The sheet a workbook's readings are on: header score × 100 plus the rows below it (at most 99). */
export function chooseSheet(sheets: Sheet[]): { index: number; header: HeaderMatch } | null {
  let chosen: { index: number; header: HeaderMatch } | null = null;
  let chosenRank = -Infinity;
  for (let index = 0; index < sheets.length; index++) {
    const rows = sheets[index].rows;
    const header = findHeaderRow(rows);
    const below = Math.max(rows.length - Math.max(header.row, 0) - 1, 0);
    const rank = header.score * 100 + Math.min(below, 99);
    if (rank > chosenRank) {
      chosen = { index, header };
      chosenRank = rank;
    }
  }
  return chosen;
}

// ---------------------------------------------------------------------------------------------------
// Keys rows are matched on

/** "SN-000123" → "sn000123"… without leading zeros: "0012" → "12", "000" → "0". */
export function serialKey(text: string): string {
  const k = foldText(text).replace(/[^a-z0-9]/g, '');
  const stripped = k.replace(/^0+/, '');
  return stripped === '' && k !== '' ? '0' : stripped;
}

function stripLeadingZeros(k: string): string {
  const s = k.replace(/^0+/, '');
  return s === '' && k !== '' ? '0' : s;
}

/** "Ap. 007" → "7", "Apartamentul nr. 12A" → "12a", "5.0" → "5". */
export function apartmentKey(text: string): string {
  let k = foldText(text).trim();
  k = k.replace(/^(apartamentul|apartament|apt|ap|numar|nr)[\s.:]*/, '');
  k = k.replace(/^(numar|nr)[\s.:]*/, '');
  k = k.replace(/\.0+$/, '');
  k = k.replace(/[\s.]/g, '');
  return stripLeadingZeros(k);
}

/** "Bl. A2" → "a2". */
export function buildingKey(text: string): string {
  return foldText(text).trim().replace(/^(cladirea|cladire|bloc|bl)[\s.:]*/, '').replace(/[\s.]/g, '');
}

/** "Sc. 02" → "2", "Tronsonul B" → "b". */
export function staircaseKey(text: string): string {
  return stripLeadingZeros(foldText(text).trim().replace(/^(tronsonul|tronson|scara|sc)[\s.:]*/, '').replace(/[\s.]/g, ''));
}

export type UtilityKind = 'heat' | 'hot' | 'cold' | 'gas' | 'power';

/** The kind of utility a text names, by its words; plain "apa" is cold water. */
export function utilityKind(text: string): UtilityKind | null {
  const words = new Set(normHeader(text).split(' ').filter(Boolean));
  const any = (...w: string[]) => w.some((x) => words.has(x));
  if (any('caldura', 'termic', 'termica', 'incalzire', 'gcal', 'repartitor', 'radiator')) return 'heat';
  if (any('calda', 'acm', 'ac', 'hot')) return 'hot';
  if (any('rece', 'ar', 'cold')) return 'cold';
  if (any('gaz', 'gaze', 'gazului', 'gn')) return 'gas';
  if (any('electric', 'electrica', 'curent', 'kwh', 'energie')) return 'power';
  if (normHeader(text) === 'apa') return 'cold';
  return null;
}

// ---------------------------------------------------------------------------------------------------
// Values

export type ValueReading =
  | { kind: 'empty' }
  | { kind: 'invalid'; message: string }
  | { kind: 'value'; value: number; rawValue?: number };

const NO_VALUE = /^(-+|—+|–+|x+|n\/a|na|nu|fara|lipsa|lipsa contor|neconectat|n\.a\.?)$/;
const UNIT_SUFFIX = /\s*(m\s?3|m\s?³|mc|kwh|gcal|mwh|litri|l|m\^3)\.?$/i;

/** A new index, consumption or old index as typed in a file: empty, invalid with its reason, or a value to 3 decimals. */
export function readValue(text: string | null | undefined): ValueReading {
  const trimmed = (text ?? '').trim();
  if (trimmed === '') return { kind: 'empty' };
  if (NO_VALUE.test(foldText(trimmed).replace(/\s+/g, ' '))) return { kind: 'empty' };
  const bare = trimmed.replace(UNIT_SUFFIX, '');
  const n = parseAmount(bare);
  if (n === null) return { kind: 'invalid', message: `„${trimmed}” nu e un număr.` };
  if (n < 0) return { kind: 'invalid', message: 'Indexul nu poate fi negativ.' };
  if (n > 1e9) return { kind: 'invalid', message: 'Valoarea e nerealist de mare.' };
  const value = Math.round(n * 1000) / 1000;
  return Math.abs(value - n) > 1e-9 ? { kind: 'value', value, rawValue: n } : { kind: 'value', value };
}

// ---------------------------------------------------------------------------------------------------
// Completing the columns from their content and extracting rows

/** What the association knows, for recognising columns by their content. */
export interface KnownValues {
  isSerial(key: string): boolean;
  isApartment(key: string): boolean;
  isUtilityLabel(normalised: string): boolean;
}

function share(values: string[], test: (v: string) => boolean): number {
  const filled = values.filter((v) => v.trim() !== '');
  if (filled.length === 0) return 0;
  return filled.filter(test).length / filled.length;
}

/** Fields the titles did not give, found from the first 80 non-empty rows below them. */
export function completeMapping(rows: string[][], headerRow: number, mapping: Mapping, known: KnownValues): Mapping {
  const out: Mapping = { ...mapping };
  const body = rows.slice(headerRow + 1).filter((r) => r.some((c) => c.trim() !== '')).slice(0, 80);
  const width = body.reduce((w, r) => Math.max(w, r.length), 0);
  const taken = () => new Set(Object.values(out));
  const column = (c: number) => body.map((r) => r[c] ?? '');
  const free = () => Array.from({ length: width }, (_, c) => c).filter((c) => !taken().has(c));
  const firstWith = (min: number, test: (v: string) => boolean) => free().find((c) => share(column(c), test) >= min);

  if (out.serial === undefined) {
    const c = firstWith(0.5, (v) => known.isSerial(serialKey(v)));
    if (c !== undefined) out.serial = c;
  }
  if (out.utility === undefined) {
    const c = firstWith(0.6, (v) => utilityKind(v) !== null || known.isUtilityLabel(normHeader(v)));
    if (c !== undefined) out.utility = c;
  }
  if (out.apartment === undefined) {
    const c = firstWith(0.6, (v) => known.isApartment(apartmentKey(v)));
    if (c !== undefined) out.apartment = c;
  }
  if (out.newIndex === undefined && out.consumption === undefined) {
    const numeric = free().filter((c) => share(column(c), (v) => readValue(v).kind === 'value') >= 0.7);
    if (numeric.length > 0) {
      out.newIndex = numeric[numeric.length - 1];
      if (out.oldIndex === undefined && numeric.length >= 2) out.oldIndex = numeric[numeric.length - 2];
    }
  }
  return out;
}

export interface RawRow {
  id: number;
  src: number;  // 1-based row of the file
  fields: Record<Field, string>;
  origin: 'file' | 'ocr';
  meterHint?: string;
}

const TOTAL_ROW = /^(total|subtotal|suma|general)\b/;

/** The rows below the titles, without blank rows, repeated titles and total rows. */
export function extractRows(rows: string[][], headerRow: number, mapping: Mapping): RawRow[] {
  const start = Math.max(headerRow, -1) + 1;
  const headerNewIndex = headerRow >= 0 && mapping.newIndex !== undefined ? normHeader(rows[headerRow]?.[mapping.newIndex] ?? '') : null;
  const out: RawRow[] = [];
  for (let r = start; r < rows.length; r++) {
    const cells = rows[r];
    if (!cells.some((c) => c.trim() !== '')) continue;
    const fields = {} as Record<Field, string>;
    for (const f of FIELDS) fields[f] = mapping[f] === undefined ? '' : (cells[mapping[f]!] ?? '').trim();
    if (headerNewIndex && fields.newIndex !== '' && normHeader(fields.newIndex) === headerNewIndex) continue;
    const label = normHeader(fields.apartment !== '' ? fields.apartment : (cells[0] ?? ''));
    if (TOTAL_ROW.test(label)) continue;
    out.push({ id: out.length, src: r + 1, fields, origin: 'file' });
  }
  return out;
}
