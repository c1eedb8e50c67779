// The person import without React: the association's apartments as the import sees them, which row of
// a sheet holds the column titles, how a row finds its apartment, rows of one apartment merged, the value
// and status of every row, the residents a list names, what is sent and how, and the report of what was
// not. Identity codes (CNP) never reach a screen or a file: every outside text passes through maskCnp.
import { compareApartmentNumbers, countWithDe, foldText, monthName, pluralRo, toCsv } from '../../core/format';

// ---------------------------------------------------------------------------------------------------
// Privacy

/** Each run of 13 digits starting with 1–9 that touches no other digit becomes thirteen asterisks. */
export function maskCnp(text: string): string {
  return text.replace(/(^|\D)([1-9]\d{12})(?!\d)/g, (_, before: string) => `${before}${'*'.repeat(13)}`);
}

// ---------------------------------------------------------------------------------------------------
// Apartments

export type Quality = 'owner' | 'tenant' | 'family_member';

export const QUALITY_LABELS: Record<Quality, string> = { owner: 'Proprietar', tenant: 'Chiriaș', family_member: 'Membru familie' };

export interface ImportResident {
  id: string;
  firstName: string;
  lastName: string;
  isOwner: boolean;
  quality: string;
  moved: boolean;
  pending: boolean;
}

export interface ImportApartment {
  id: string;
  number: string;
  building: string;
  staircase: string;
  owner: string;
  current: number;
  residents: ImportResident[];
  search: string;
}

type Rec = Record<string, unknown>;
const str = (v: unknown) => (v == null ? '' : String(v));
const nameOf = (v: unknown) => {
  const n = (v as { name?: unknown } | null | undefined)?.name;
  return typeof n === 'string' && n.trim() ? n.trim() : '';
};

/** A register record as the import uses it; `today` is the local date (YYYY-MM-DD). */
export function importApartment(record: Rec, today: string): ImportApartment | null {
  const id = str(record.id);
  if (!id) return null;
  const staircase = record.staircase as Rec | null | undefined;
  const list = Array.isArray(record.residents) ? (record.residents as Rec[]) : [];
  const residents: ImportResident[] = list
    .filter((r) => r && r.id != null && r.status !== 'rejected')
    .map((r) => ({
      id: str(r.id),
      firstName: str(r.first_name).trim(),
      lastName: str(r.last_name).trim(),
      isOwner: r.is_owner === true,
      quality: str(r.quality),
      moved: typeof r.move_out_date === 'string' && r.move_out_date !== '' && r.move_out_date.slice(0, 10) <= today,
      pending: r.status === 'pending',
    }));
  const ownerRec = list.find((r) => r && r.is_owner === true) ?? list[0];
  const owner = (ownerRec && typeof ownerRec.name === 'string' && ownerRec.name.trim()) || '—';
  const count = Number(record.person_count);
  const a: ImportApartment = {
    id,
    number: str(record.number),
    building: nameOf(record.building) || nameOf(staircase?.building) || '—',
    staircase: nameOf(staircase) || '—',
    owner,
    current: Number.isFinite(count) ? Math.max(0, Math.round(count)) : 0,
    residents,
    search: '',
  };
  a.search = foldText([a.number, a.owner, a.building, a.staircase].join(' '));
  return a;
}

export function importApartments(records: unknown[], today: string): ImportApartment[] {
  return records
    .map((r) => (r && typeof r === 'object' ? importApartment(r as Rec, today) : null))
    .filter((a): a is ImportApartment => a !== null)
    .sort((a, b) => compareApartmentNumbers(a.number, b.number));
}

export const apartmentLabel = (a: ImportApartment) => `Ap. ${a.number} · ${a.building} · ${a.staircase}`;

// ---------------------------------------------------------------------------------------------------
// Templates

export const TEMPLATE_COLUMNS: [string, number][] = [
  ['Apartament', 13], ['Bloc', 14], ['Scară', 10], ['Proprietar', 30], ['Nr. persoane', 14],
  ['Nume locatar nou', 30], ['Calitate', 16], ['Telefon', 16],
];

const roCompare = new Intl.Collator('ro').compare;
const blankDash = (t: string) => (t === '—' ? '' : t);

/** One row per apartment by building, staircase and number; an all-digit number as a number. */
export function templateRows(apartments: ImportApartment[]): (string | number)[][] {
  return [...apartments]
    .sort((a, b) => roCompare(a.building, b.building) || roCompare(a.staircase, b.staircase) || compareApartmentNumbers(a.number, b.number))
    .map((a) => [
      /^\d+$/.test(a.number) ? Number(a.number) : a.number, blankDash(a.building), blankDash(a.staircase), blankDash(a.owner),
      a.current, '', '', '',
    ]);
}

/** The CSV template: the shared writer (";" separated, CRLF, outside text neutralised). */
export function templateCsv(apartments: ImportApartment[]): string {
  return toCsv([TEMPLATE_COLUMNS.map(([h]) => h), ...templateRows(apartments)]);
}

// ---------------------------------------------------------------------------------------------------
// Reading CSV

/** The separator: the most frequent of ";", "," and tab outside quotes in the first 10 non-empty lines. */
export function detectSeparator(text: string): string {
  const lines = text.split(/\r\n|\r|\n/).filter((l) => l.trim() !== '').slice(0, 10);
  const counts = new Map<string, number>([[';', 0], [',', 0], ['\t', 0]]);
  for (const line of lines) {
    let quoted = false;
    for (const c of line) {
      if (c === '"') quoted = !quoted;
      else if (!quoted && counts.has(c)) counts.set(c, counts.get(c)! + 1);
    }
  }
  let best = ';';
  let bestCount = 0;
  for (const [sep, n] of counts) if (n > bestCount) [best, bestCount] = [sep, n];
  return best;
}

// ---------------------------------------------------------------------------------------------------
// Column titles

export type PField = 'apartment' | 'building' | 'staircase' | 'persons' | 'name' | 'firstName' | 'quality' | 'since' | 'phone';
export type PMapping = Partial<Record<PField, number>>;

export const PFIELD_LABELS: Record<PField, string> = {
  apartment: 'Apartament', building: 'Bloc', staircase: 'Scară', persons: 'Persoane',
  name: 'Nume', firstName: 'Prenume', quality: 'Calitate', since: 'Din data', phone: 'Telefon',
};

const starts = (t: string, words: string[]) => words.some((w) => t.startsWith(w));
const contains = (t: string, words: string[]) => words.some((w) => t.includes(w));

/** The field a column title names, tried in a fixed order so "Nume locatar" is a name, not persons. */
export function headerField(cell: string): PField | null {
  const t = foldText(cell).replace(/[^a-z0-9]/g, '');
  if (!t) return null;
  if (t.startsWith('prenume')) return 'firstName';
  if (starts(t, ['nume', 'numele', 'numesiprenume', 'numeprenume', 'titular', 'declarant']) || t === 'locatar' || t === 'locatarul') return 'name';
  if (['calitate', 'calitatea', 'statut', 'rol'].includes(t) || /^tip(locatar)?$/.test(t)) return 'quality';
  if (['dela', 'dindata', 'datamutarii', 'datamutare', 'mutatdin', 'locuiestedin', 'incepand', 'inceputul', 'since', 'data'].includes(t)) return 'since';
  if (['telefon', 'tel', 'mobil', 'nrtelefon', 'numartelefon', 'gsm', 'contact'].includes(t)) return 'phone';
  if (contains(t, ['pers', 'locatar', 'occupant', 'membri', 'nrloc', 'chirias'])) return 'persons';
  if (starts(t, ['bloc', 'bl', 'corp', 'cladire', 'imobil'])) return 'building';
  if (starts(t, ['scara', 'scari', 'sc', 'tronson', 'intrare'])) return 'staircase';
  if (t.includes('apart') || ['ap', 'apt', 'nrap', 'nrapt', 'numarap', 'numarapt', 'nr', 'numar', 'nrapart'].includes(t)) return 'apartment';
  return null;
}

/** The first column of each field wins, except that a bare "Nr." gives way to a later apartment column. */
export function mapHeader(cells: string[]): PMapping {
  const m: PMapping = {};
  let bareNumber = false;
  cells.forEach((cell, column) => {
    const field = headerField(cell);
    if (!field) return;
    const bare = field === 'apartment' && ['nr', 'numar'].includes(foldText(cell).replace(/[^a-z0-9]/g, ''));
    if (m[field] === undefined) {
      m[field] = column;
      if (field === 'apartment') bareNumber = bare;
    } else if (field === 'apartment' && bareNumber && !bare) {
      m.apartment = column;
      bareNumber = false;
    }
  });
  return m;
}

export function headerScore(m: PMapping): number {
  return (m.apartment !== undefined ? 3 : 0) + (m.persons !== undefined ? 3 : 0) + (m.building !== undefined ? 1 : 0) + (m.staircase !== undefined ? 1 : 0);
}

/** The title row among the first 30: the best score, the first of equal ones; -1 when none scores. */
export function detectHeader(rows: string[][]): { row: number; mapping: PMapping; score: number } {
  let best = { row: -1, mapping: {} as PMapping, score: 0 };
  rows.slice(0, 30).forEach((cells, row) => {
    const mapping = mapHeader(cells);
    const score = headerScore(mapping);
    if (score > best.score) best = { row, mapping, score };
  });
  return best;
}

/** Of several sheets with data, the one whose title row scores best (the first on a tie). */
export function bestSheet(sheets: { rows: string[][] }[]): number {
  let best = -1;
  let bestScore = -1;
  sheets.forEach((s, i) => {
    const score = detectHeader(s.rows).score;
    if (score > bestScore) [best, bestScore] = [i, score];
  });
  return best;
}

/** Spreadsheet column letters: 0 → A, 25 → Z, 26 → AA. */
export function columnLetter(index: number): string {
  let n = index + 1;
  let out = '';
  while (n > 0) {
    out = String.fromCharCode(65 + ((n - 1) % 26)) + out;
    n = Math.floor((n - 1) / 26);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Keys

const APARTMENT_WORD = /^(apartamentul|apartament|apart|apt|ap|numarul|numar|nr|no)\.?(?=[\s.\d])[\s.]*/;

/** "Ap. 007" → "7", "Apartament nr. 12A" → "12a", "5,00" → "5". */
export function apartmentKey(text: string): string {
  let k = foldText(text).trim();
  for (let i = 0; i < 2; i++) k = k.replace(APARTMENT_WORD, '');
  k = k.replace(/[.,]0+$/, '').replace(/\s+/g, '');
  const s = k.replace(/^0+/, '');
  return s === '' && k !== '' ? '0' : s;
}

const PLACE_WORD = /^(blocul|bloc|bl|scara|scari|sc|corp)\.?\s*/;

/** "Bl. A2" → "a2", "Sc. 02" → "2"; "—" and empty are nothing. */
export function placeKey(text: string): string {
  const t = text.trim();
  if (t === '' || t === '—') return '';
  return foldText(t).replace(PLACE_WORD, '').replace(/[^a-z0-9]/g, '').replace(/^0+(?=.)/, '');
}

const plainKey = (text: string) => (text.trim() === '—' ? '' : foldText(text).replace(/[^a-z0-9]/g, ''));

/** An empty file value matches any; otherwise the normalised or the plain folded forms are equal. */
export function placeMatches(fileValue: string, apartmentValue: string): boolean {
  if (placeKey(fileValue) === '' && plainKey(fileValue) === '') return true;
  return placeKey(fileValue) === placeKey(apartmentValue) || plainKey(fileValue) === plainKey(apartmentValue);
}

export interface ApartmentIndex {
  byId: Map<string, ImportApartment>;
  byNumber: Map<string, ImportApartment[]>;
}

export function indexApartments(apartments: ImportApartment[]): ApartmentIndex {
  const index: ApartmentIndex = { byId: new Map(), byNumber: new Map() };
  for (const a of apartments) {
    index.byId.set(a.id, a);
    const key = apartmentKey(a.number);
    const list = index.byNumber.get(key);
    if (list) list.push(a);
    else index.byNumber.set(key, [a]);
  }
  return index;
}

// ---------------------------------------------------------------------------------------------------
// Rows

export interface OcrInfo {
  confidence: number;
  page: number;
  snippet: string;
  low: boolean;
  names: string[];
}

export interface ImportRow {
  /** 1-based row of the source. */
  src: number;
  apartment: string;
  building: string;
  staircase: string;
  persons: string;
  name: string;
  firstName: string;
  quality: string;
  since: string;
  phone: string;
  candidates: string[];
  problem: string | null;
  ocr?: OcrInfo;
  /** Source rows merged into this one. */
  parts?: ImportRow[];
}

export const NO_NUMBER = 'Lipsește numărul apartamentului.';
export const NO_SUCH_NUMBER = 'Niciun apartament cu acest număr în asociație.';
export const NOT_THERE = 'Numărul există, dar nu în blocul sau scara indicate.';

/** The apartments a row can mean, and why none when none. */
export function matchApartment(apartment: string, building: string, staircase: string, index: ApartmentIndex): { candidates: string[]; problem: string | null } {
  const key = apartmentKey(apartment);
  if (!key) return { candidates: [], problem: NO_NUMBER };
  const same = index.byNumber.get(key) ?? [];
  if (same.length === 0) return { candidates: [], problem: NO_SUCH_NUMBER };
  const found = same.filter((a) => placeMatches(building, a.building) && placeMatches(staircase, a.staircase));
  return found.length ? { candidates: found.map((a) => a.id), problem: null } : { candidates: [], problem: NOT_THERE };
}

export const MAX_DATA_ROWS = 5000;
export const CHUNK_ROWS = 400;

/** The data rows below the title row (at most 5000), blank rows skipped, cells masked. */
export function dataRows(rows: string[][], headerRow: number, m: PMapping): { src: number; cells: string[] }[] {
  const out: { src: number; cells: string[] }[] = [];
  for (let r = headerRow + 1; r < rows.length && out.length < MAX_DATA_ROWS; r++) {
    const cells = rows[r] ?? [];
    const at = (f: PField) => (m[f] === undefined ? '' : (cells[m[f]!] ?? '').trim());
    if (!at('apartment') && !at('building') && !at('staircase') && !at('persons') && !at('name')) continue;
    out.push({ src: r + 1, cells });
  }
  return out;
}

/** One chunk of data rows as import rows, each matched to its apartments. */
export function matchRows(chunk: { src: number; cells: string[] }[], m: PMapping, index: ApartmentIndex): ImportRow[] {
  return chunk.map(({ src, cells }) => {
    const at = (f: PField) => (m[f] === undefined ? '' : maskCnp(String(cells[m[f]!] ?? '').trim()));
    const row: ImportRow = {
      src, apartment: at('apartment'), building: at('building'), staircase: at('staircase'), persons: at('persons'),
      name: at('name'), firstName: at('firstName'), quality: at('quality'), since: at('since'), phone: at('phone'),
      candidates: [], problem: null,
    };
    const match = matchApartment(row.apartment, row.building, row.staircase, index);
    row.candidates = match.candidates;
    row.problem = match.problem;
    return row;
  });
}

/** Matching in chunks of 400 with a pause between them; stops (null) once `alive` says it is stale. */
export async function matchInChunks(
  rows: { src: number; cells: string[] }[], m: PMapping, index: ApartmentIndex, alive: () => boolean,
  pause: () => Promise<void> = () => new Promise((r) => setTimeout(r, 0)),
): Promise<ImportRow[] | null> {
  const out: ImportRow[] = [];
  for (let i = 0; i < rows.length; i += CHUNK_ROWS) {
    if (i > 0) await pause();
    if (!alive()) return null;
    out.push(...matchRows(rows.slice(i, i + CHUNK_ROWS), m, index));
  }
  return alive() ? out : null;
}

export interface OcrAnswerRow {
  apartment?: unknown;
  building?: unknown;
  staircase?: unknown;
  persons_count?: unknown;
  names?: unknown;
  role?: unknown;
  since?: unknown;
  phone?: unknown;
  candidates?: unknown;
  match?: unknown;
  confidence?: unknown;
  page?: unknown;
  snippet?: unknown;
  low_confidence?: unknown;
}

// The reading's quality codes in the words the quality column is read with.
const OCR_ROLES: Record<string, string> = { owner: 'proprietar', tenant: 'chiriaș', family_member: 'membru familie' };

/** The service's reading of a document as rows; candidates outside the association are dropped. */
export function ocrRows(answer: unknown, index: ApartmentIndex): ImportRow[] {
  const list = Array.isArray(answer) ? (answer as OcrAnswerRow[]) : [];
  return list.map((r, i) => {
    const candidates = (Array.isArray(r.candidates) ? r.candidates : []).map(str).filter((id) => index.byId.has(id));
    const names = (Array.isArray(r.names) ? r.names : []).map((n) => maskCnp(str(n)).trim()).filter(Boolean);
    const confidence = Number(r.confidence);
    const conf = Number.isFinite(confidence) ? Math.min(1, Math.max(0, confidence)) : 0;
    const persons = r.persons_count == null ? '' : str(r.persons_count);
    return {
      src: i + 1, apartment: maskCnp(str(r.apartment)), building: maskCnp(str(r.building)), staircase: maskCnp(str(r.staircase)),
      persons, name: names.join('; '), firstName: '', quality: OCR_ROLES[str(r.role)] ?? '', since: str(r.since), phone: maskCnp(str(r.phone)),
      candidates,
      problem: candidates.length ? null
        : r.match === 'notfound' ? 'Niciun apartament cu acest număr (și bloc/scară) în asociație.' : 'Apartamentul nu a fost identificat.',
      ocr: {
        confidence: conf, page: Math.max(1, Math.round(Number(r.page)) || 1), snippet: maskCnp(str(r.snippet)),
        low: r.low_confidence === true, names,
      },
    };
  });
}

// ---------------------------------------------------------------------------------------------------
// Merging rows of one apartment

/** The names a row gives: OCR names, else its name cell split at line breaks, ";", "/", "și", "&". */
export function rowNames(row: ImportRow): string[] {
  if (row.ocr && row.ocr.names.length) return row.ocr.names;
  const cell = row.name.trim();
  if (!cell) return [];
  const parts = cell.split(/\r?\n|;|\/|\s+(?:și|si|&)\s+|&/i).map((p) => p.trim()).filter(Boolean);
  if (parts.length === 1 && parts[0].includes(',')) {
    const pieces = parts[0].split(',').map((p) => p.trim()).filter(Boolean);
    if (pieces.length > 1 && pieces.every((p) => p.split(/\s+/).length >= 2)) return pieces;
  }
  return parts;
}

/** Rows of the same apartment, building and staircase become one unless they carry different values. */
export function mergeRows(rows: ImportRow[]): ImportRow[] {
  const groups = new Map<string, ImportRow[]>();
  const order: string[] = [];
  rows.forEach((r, i) => {
    const key = apartmentKey(r.apartment) ? `${apartmentKey(r.apartment)}|${placeKey(r.building)}|${placeKey(r.staircase)}` : `#${i}`;
    const g = groups.get(key);
    if (g) g.push(r);
    else {
      groups.set(key, [r]);
      order.push(key);
    }
  });
  const out: ImportRow[] = [];
  for (const key of order) {
    const group = groups.get(key)!;
    const values = [...new Set(group.map((r) => r.persons.replace(/\s+/g, '')).filter(Boolean))];
    if ((group.length === 1 && values.length === 1) || values.length > 1) {
      out.push(...group);
      continue;
    }
    const names = group.flatMap(rowNames);
    const distinct = new Set(names.map((n) => foldText(n).replace(/\s+/g, ' ').trim()));
    const first = group[0];
    const merged: ImportRow = {
      ...first,
      persons: values.length === 1 ? values[0] : distinct.size > 0 ? String(distinct.size) : '',
      parts: group.length > 1 ? group : undefined,
    };
    const ocrRowsOf = group.filter((r) => r.ocr);
    if (ocrRowsOf.length) {
      merged.ocr = {
        confidence: Math.min(...ocrRowsOf.map((r) => r.ocr!.confidence)),
        page: ocrRowsOf[0].ocr!.page,
        snippet: ocrRowsOf.slice(0, 3).map((r) => r.ocr!.snippet).filter(Boolean).join(' · '),
        low: ocrRowsOf.some((r) => r.ocr!.low),
        names,
      };
    }
    out.push(merged);
  }
  return out;
}

export const mergedSources = (row: ImportRow) => (row.parts ? `Rândurile ${row.parts.map((p) => p.src).join(', ')}` : '');

// ---------------------------------------------------------------------------------------------------
// Values and statuses

export type PersonsReading = { kind: 'blank' } | { kind: 'invalid'; reason: string } | { kind: 'value'; value: number };

export function readPersons(text: string): PersonsReading {
  const t = text.replace(/\s+/g, '');
  if (t === '') return { kind: 'blank' };
  const dotted = t.replace(',', '.');
  if (!/^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(dotted)) return { kind: 'invalid', reason: `„${t}" nu este un număr.` };
  const n = Number(dotted);
  if (!Number.isInteger(n)) return { kind: 'invalid', reason: 'Numărul de persoane trebuie să fie întreg.' };
  if (n < 0) return { kind: 'invalid', reason: 'Numărul de persoane nu poate fi negativ.' };
  if (n > 50) return { kind: 'invalid', reason: 'Numărul de persoane nu poate depăși 50.' };
  return { kind: 'value', value: n };
}

export type CountStatus = 'ready' | 'unchanged' | 'blank' | 'notfound' | 'ambiguous' | 'invalid' | 'duplicate' | 'excluded' | 'confirm';

export const COUNT_STATUS: Record<CountStatus, { label: string; tone: 'ok' | 'neutral' | 'danger' | 'warn' }> = {
  ready: { label: 'Gata', tone: 'ok' },
  unchanged: { label: 'Neschimbat', tone: 'neutral' },
  blank: { label: 'Necompletat', tone: 'neutral' },
  notfound: { label: 'Apartament negăsit', tone: 'danger' },
  ambiguous: { label: 'Ambiguu', tone: 'warn' },
  invalid: { label: 'Valoare invalidă', tone: 'danger' },
  duplicate: { label: 'Duplicat în fișier', tone: 'warn' },
  excluded: { label: 'Exclus', tone: 'neutral' },
  confirm: { label: 'De confirmat', tone: 'warn' },
};

export const PROBLEM_STATUSES: CountStatus[] = ['notfound', 'ambiguous', 'invalid', 'duplicate', 'confirm'];

export interface RowOverride {
  apartmentId?: string;
  persons?: string;
  excluded?: boolean;
  confirmed?: boolean;
}

export interface CountRow {
  row: ImportRow;
  status: CountStatus;
  message: string;
  apartment: ImportApartment | null;
  personsText: string;
  value: number | null;
}

/** Every row's status for the chosen period; `currentMonth` when the period is this month. */
export function evaluateCounts(rows: ImportRow[], overrides: ReadonlyMap<number, RowOverride>, index: ApartmentIndex, currentMonth: boolean): CountRow[] {
  const out = rows.map((row): CountRow => {
    const o = overrides.get(row.src) ?? {};
    const personsText = o.persons ?? row.persons;
    const base = { row, personsText, value: null as number | null };
    if (o.excluded) return { ...base, status: 'excluded', message: 'Rândul nu se trimite.', apartment: null };
    const chosen = o.apartmentId ? index.byId.get(o.apartmentId) ?? null : null;
    const apartment = chosen ?? (row.candidates.length === 1 ? index.byId.get(row.candidates[0]) ?? null : null);
    if (!apartment && row.candidates.length > 1)
      return { ...base, status: 'ambiguous', message: `${row.candidates.length} apartamente cu acest număr. Alege unul sau exclude rândul.`, apartment: null };
    if (!apartment) return { ...base, status: 'notfound', message: row.problem ?? 'Apartamentul nu a fost găsit.', apartment: null };
    const reading = readPersons(personsText);
    if (reading.kind === 'invalid') return { ...base, status: 'invalid', message: reading.reason, apartment };
    if (reading.kind === 'blank') return { ...base, status: 'blank', message: 'Nu există valoare; apartamentul rămâne cum e.', apartment };
    const withValue = { ...base, apartment, value: reading.value };
    if (currentMonth && reading.value === apartment.current)
      return { ...withValue, status: 'unchanged', message: 'Aceeași valoare ca cea declarată acum.' };
    if (row.ocr?.low && !o.confirmed && o.persons === undefined)
      return {
        ...withValue, status: 'confirm',
        message: `Încredere mică (${Math.round(row.ocr.confidence * 100)}%). Verifică sursa și confirmă sau corectează valoarea.`,
      };
    return { ...withValue, status: 'ready', message: 'Se trimite.' };
  });
  const byApartment = new Map<string, CountRow[]>();
  for (const r of out) {
    if (!r.apartment || r.status === 'excluded' || r.status === 'confirm') continue;
    const list = byApartment.get(r.apartment.id);
    if (list) list.push(r);
    else byApartment.set(r.apartment.id, [r]);
  }
  for (const list of byApartment.values()) {
    if (list.length < 2) continue;
    for (const r of list) {
      r.status = 'duplicate';
      r.message = `Apare și pe rândul ${list.filter((x) => x !== r).map((x) => x.row.src).join(', ')}. Păstrează un singur rând.`;
    }
  }
  return out;
}

/** "Păstrează": the row stays, every other row of its apartment is excluded. */
export function keepOnly(rows: CountRow[], kept: CountRow, overrides: ReadonlyMap<number, RowOverride>): Map<number, RowOverride> {
  const next = new Map(overrides);
  for (const r of rows)
    if (r !== kept && r.apartment && r.apartment.id === kept.apartment?.id && r.status === 'duplicate')
      next.set(r.row.src, { ...(next.get(r.row.src) ?? {}), excluded: true });
  return next;
}

// ---------------------------------------------------------------------------------------------------
// Residents named in the list

const TITLE = /^(dl|dna|d-na|d-nul|domnul|doamna|dra|d-ra)\.?\s+/i;

/** A name in the order chosen; null without at least two words. */
export function parseName(text: string, order: 'last-first' | 'first-last'): { firstName: string; lastName: string } | null {
  const words = text.replace(/\([^)]*\)/g, ' ').trim().replace(TITLE, '').split(/\s+/).filter(Boolean);
  if (words.length < 2) return null;
  return order === 'last-first'
    ? { lastName: words[0], firstName: words.slice(1).join(' ') }
    : { firstName: words[0], lastName: words.slice(1).join(' ') };
}

export function qualityOf(cell: string, fallback: Quality): { quality: Quality; given: boolean } {
  const t = foldText(cell).trim();
  if (!t) return { quality: fallback, given: false };
  if (starts(t, ['prop', 'owner', 'titular'])) return { quality: 'owner', given: true };
  if (starts(t, ['chir', 'inchir', 'tenant'])) return { quality: 'tenant', given: true };
  if (starts(t, ['membru', 'familie', 'sot', 'sotie', 'copil', 'fiu', 'fiica', 'rud', 'mama', 'tata', 'bunic'])) return { quality: 'family_member', given: true };
  return { quality: fallback, given: false };
}

/** A move-in date: YYYY-MM-DD (anything after ignored) or d.m.yy / d.m.yyyy; '' when empty, null when unreadable. */
export function parseSince(text: string): string | null {
  const t = text.trim();
  if (!t) return '';
  let y: number, m: number, d: number;
  const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(t);
  const ro = /^(\d{1,2})[./-](\d{1,2})[./-](\d{2}|\d{4})$/.exec(t);
  if (iso) [y, m, d] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
  else if (ro) [d, m, y] = [Number(ro[1]), Number(ro[2]), Number(ro[3]) + (ro[3].length === 2 ? 2000 : 0)];
  else return null;
  const date = new Date(Date.UTC(y, m - 1, d));
  if (date.getUTCFullYear() !== y || date.getUTCMonth() !== m - 1 || date.getUTCDate() !== d) return null;
  return `${y}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
}

/** A phone kept only when it reads as one (never a 13-digit identity code); otherwise dropped. */
export function parsePhone(text: string): string | null {
  const t = text.replace(/[\s.()-]/g, '');
  if (!/^\+?\d{6,15}$/.test(t) || t.length > 20) return null;
  if (/^[1-9]\d{12}$/.test(t)) return null;
  return t;
}

const words = (name: string) => new Set(foldText(name).split(/[^a-z0-9]+/).filter(Boolean));

/** The smaller set of folded words has at least two, and all occur in the other. */
export function samePerson(a: string, b: string): boolean {
  const [x, y] = [words(a), words(b)];
  const [small, large] = x.size <= y.size ? [x, y] : [y, x];
  return small.size >= 2 && [...small].every((w) => large.has(w));
}

export interface ImportPerson {
  key: string;
  rowSrc: number;
  firstName: string;
  lastName: string;
  full: string;
  quality: Quality;
  qualityGiven: boolean;
  since: string | null;
  phone: string | null;
  problem: string | null;
}

/** The persons every row names (merged rows: those of their source rows). */
export function personsOfRows(rows: ImportRow[], order: 'last-first' | 'first-last', fallback: Quality): ImportPerson[] {
  const out: ImportPerson[] = [];
  for (const row of rows) {
    let n = 0;
    for (const part of row.parts ?? [row]) {
      const names = rowNames(part);
      const q = qualityOf(part.quality, fallback);
      const since = parseSince(part.since);
      const phone = parsePhone(part.phone);
      const single = names.length === 1 && part.firstName.trim() !== '';
      for (const raw of names) {
        const name = single
          ? { lastName: raw.replace(/\([^)]*\)/g, ' ').trim().replace(TITLE, ''), firstName: part.firstName.trim() }
          : parseName(raw, order);
        const problem = !name || !name.firstName || !name.lastName
          ? 'Scrie numele și prenumele (cel puțin două cuvinte).'
          : since === null ? 'Data mutării nu se înțelege (zz.ll.aaaa).' : null;
        out.push({
          key: `${row.src}-${n++}`, rowSrc: row.src, firstName: name?.firstName ?? '', lastName: name?.lastName ?? '',
          full: maskCnp(name ? `${name.lastName} ${name.firstName}` : raw), quality: q.quality, qualityGiven: q.given,
          since: since || null, phone, problem,
        });
      }
    }
  }
  return out;
}

export type PersonStatus = 'add' | 'update' | 'unchanged' | 'invalid' | 'duplicate' | 'noapartment' | 'excluded';

export const PERSON_STATUS: Record<PersonStatus, { label: string; tone: 'ok' | 'info' | 'neutral' | 'danger' | 'warn' }> = {
  add: { label: 'Se adaugă', tone: 'ok' },
  update: { label: 'Se actualizează', tone: 'info' },
  unchanged: { label: 'Neschimbat', tone: 'neutral' },
  invalid: { label: 'Invalid', tone: 'danger' },
  duplicate: { label: 'Duplicat în fișier', tone: 'warn' },
  noapartment: { label: 'Fără apartament', tone: 'danger' },
  excluded: { label: 'Exclus', tone: 'neutral' },
};

export interface PersonOverride {
  quality?: Quality;
  excluded?: boolean;
}

export interface PersonRow {
  person: ImportPerson;
  status: PersonStatus;
  message: string;
  apartment: ImportApartment | null;
  quality: Quality;
  residentId: string | null;
  body: Record<string, unknown> | null;
}

export function evaluatePersons(persons: ImportPerson[], counts: CountRow[], overrides: ReadonlyMap<string, PersonOverride>): PersonRow[] {
  const countBySrc = new Map(counts.map((c) => [c.row.src, c]));
  const seen = new Map<string, ImportPerson[]>();
  const newPrimary = new Set<string>();
  return persons.map((p): PersonRow => {
    const o = overrides.get(p.key) ?? {};
    const quality = o.quality ?? p.quality;
    const count = countBySrc.get(p.rowSrc);
    // A row the user excluded from the counts still names its apartment when it has one.
    const apartment = count?.apartment ?? null;
    const base = { person: p, quality, apartment, residentId: null, body: null };
    if (o.excluded) return { ...base, status: 'excluded', message: 'Persoana nu se trimite.' };
    if (!apartment) return { ...base, status: 'noapartment', message: 'Rândul nu are un apartament potrivit.' };
    if (p.problem) return { ...base, status: 'invalid', message: p.problem };
    const full = `${p.firstName} ${p.lastName}`;
    const earlier = seen.get(apartment.id) ?? [];
    if (earlier.some((e) => samePerson(`${e.firstName} ${e.lastName}`, full)))
      return { ...base, status: 'duplicate', message: 'Aceeași persoană apare de mai multe ori în acest apartament.' };
    seen.set(apartment.id, [...earlier, p]);
    const active = apartment.residents.filter((r) => !r.moved);
    const existing = active.find((r) => samePerson(`${r.firstName} ${r.lastName}`, full));
    if (existing) {
      const given = p.qualityGiven || o.quality !== undefined;
      if (given && (existing.isOwner !== (quality === 'owner') || existing.quality !== quality))
        return {
          ...base, status: 'update', residentId: existing.id,
          message: `Există deja; calitatea devine ${QUALITY_LABELS[quality].toLowerCase()}.`,
          body: { is_owner: quality === 'owner', quality },
        };
      return { ...base, status: 'unchanged', residentId: existing.id, message: 'Persoana figurează deja la acest apartament.' };
    }
    const movedOut = apartment.residents.some((r) => r.moved && samePerson(`${r.firstName} ${r.lastName}`, full));
    const primary = active.length === 0 && !newPrimary.has(apartment.id);
    if (primary) newPrimary.add(apartment.id);
    const body: Record<string, unknown> = {
      first_name: p.firstName, last_name: p.lastName, quality, is_owner: quality === 'owner', is_primary_contact: primary,
    };
    if (p.since) body.move_in_date = p.since;
    if (p.phone) body.phone = p.phone;
    return {
      ...base, status: 'add', body,
      message: movedOut ? 'Figura ca plecat(ă); se adaugă din nou ca locatar nou.' : 'Locatar nou.',
    };
  });
}

// ---------------------------------------------------------------------------------------------------
// Review texts

export function periodText(year: number, month: number): string {
  return `${monthName(month)} ${year}`;
}

export interface ReviewFigures {
  rows: number;
  ready: number;
  unchanged: number;
  excluded: number;
  problems: number;
  toConfirm: number;
  add: number;
  update: number;
  personsUnchanged: number;
}

export function reviewFigures(counts: CountRow[], persons: PersonRow[]): ReviewFigures {
  const n = (s: CountStatus | CountStatus[]) => counts.filter((c) => (Array.isArray(s) ? s.includes(c.status) : c.status === s)).length;
  const p = (s: PersonStatus) => persons.filter((x) => x.status === s).length;
  return {
    rows: counts.length, ready: n('ready'), unchanged: n(['unchanged', 'blank']), excluded: n('excluded'),
    problems: n(PROBLEM_STATUSES), toConfirm: n('confirm'), add: p('add'), update: p('update'), personsUnchanged: p('unchanged'),
  };
}

export function footerText(f: ReviewFigures, withResidents: boolean): string {
  const residents = f.add + f.update;
  let text = f.ready + (withResidents ? residents : 0) === 0
    ? 'Nimic de trimis încă'
    : `${countWithDe(f.ready, 'declarație', 'declarații')}${withResidents ? ` și ${countWithDe(residents, 'locatar', 'locatari')}` : ''} de trimis`;
  if (f.problems > 0) text += ` · ${f.problems} cu probleme (nu se trimit)`;
  return text;
}

export function applyButtonText(total: number): string {
  return total === 1 ? 'Aplică 1 modificare' : `Aplică ${countWithDe(total, 'modificare', 'modificări')}`;
}

export function confirmationText(f: ReviewFigures, year: number, month: number, withResidents: boolean): string {
  let text = `Vei modifica ${countWithDe(f.ready, 'apartament', 'apartamente')} pentru ${periodText(year, month)}`;
  const residents = withResidents ? f.add + f.update : 0;
  if (residents > 0) text += ` și vei adăuga/actualiza ${countWithDe(residents, 'locatar', 'locatari')}`;
  text += '.';
  const unchanged = f.unchanged;
  if (f.problems + unchanged + f.excluded > 0)
    text += ` Celelalte rânduri (${f.problems} cu probleme sau neconfirmate, ${unchanged} neschimbate sau necompletate, ${f.excluded} excluse) nu se trimit.`;
  return `${text} Declarațiile existente pentru această lună se suprascriu.`;
}

// ---------------------------------------------------------------------------------------------------
// Applying

export interface SendItem {
  id: string;
  kind: 'count' | 'person';
  src: number;
  apartmentId: string;
  apartment: string;
  building: string;
  staircase: string;
  value: string;
  persons?: number;
  residentId?: string | null;
  body?: Record<string, unknown> | null;
}

export type ItemState = 'waiting' | 'sending' | 'done' | 'failed' | 'cancelled';

export const ITEM_STATE_LABELS: Record<ItemState, string> = {
  waiting: 'În așteptare', sending: 'Se trimite', done: 'Aplicat', failed: 'Eșuat', cancelled: 'Netrimis',
};

export interface ItemResult {
  state: ItemState;
  error?: string;
}

/** A failed call as the user reads it, identity codes masked. */
export function failureText(error: unknown): string {
  const e = error as { status?: unknown; body?: unknown; message?: unknown } | null;
  const body = e && typeof e.body === 'object' && e.body !== null ? (e.body as { errors?: unknown; message?: unknown }) : null;
  let text = '';
  if (body && body.errors && typeof body.errors === 'object') {
    for (const v of Object.values(body.errors as Record<string, unknown>)) {
      const first = Array.isArray(v) ? v[0] : v;
      if (first != null && String(first).trim()) {
        text = String(first);
        break;
      }
    }
  }
  if (!text && body && typeof body.message === 'string' && body.message.trim()) text = body.message;
  if (!text && e?.status === 403) text = 'Nu ai dreptul să modifici acest apartament.';
  if (!text && e?.status === 429) text = 'Prea multe cereri. Încearcă din nou peste un minut.';
  if (!text && e && typeof e.message === 'string' && e.message.trim()) text = e.message;
  return maskCnp(text || 'Cererea nu a reușit.');
}

const statusOf = (error: unknown) => Number((error as { status?: unknown } | null)?.status) || 0;

export const RETRY_DELAYS = [1500, 3000, 4500];

/** A call answering 429 is repeated up to three times, after 1.5, 3 and 4.5 seconds. */
export async function with429Retry<T>(call: () => Promise<T>, wait: (ms: number) => Promise<void>): Promise<T> {
  for (let attempt = 0; ; attempt++) {
    try {
      return await call();
    } catch (error) {
      if (statusOf(error) !== 429 || attempt >= RETRY_DELAYS.length) throw error;
      await wait(RETRY_DELAYS[attempt]);
    }
  }
}

export interface Sender {
  bulk(items: { apartment_id: string; persons_count: number }[]): Promise<unknown>;
  single(apartmentId: string, persons: number): Promise<unknown>;
  addResident(apartmentId: string, body: Record<string, unknown>): Promise<unknown>;
  updateResident(apartmentId: string, residentId: string, body: Record<string, unknown>): Promise<unknown>;
  wait(ms: number): Promise<void>;
}

export const BATCH = 50;
export const PARALLEL = 4;

async function pool<K>(keys: K[], width: number, work: (k: K) => Promise<void>): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < keys.length) await work(keys[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(width, keys.length) }, worker));
}

/**
 * Sends the items: counts in batches of 50, four batches at a time, then residents four apartments at a
 * time with one apartment's persons in order. A bulk call answering 404 or 405 switches bulk sending
 * off for the rest of the run; 500 and above sends that batch one by one; once `stopped` says so, what
 * has not started is cancelled.
 */
export async function sendAll(items: SendItem[], sender: Sender, stopped: () => boolean, report: (id: string, r: ItemResult) => void): Promise<void> {
  let bulkOn = true;
  const retry = <T>(call: () => Promise<T>) => with429Retry(call, sender.wait);
  const one = async (item: SendItem, call: () => Promise<unknown>) => {
    if (stopped()) return report(item.id, { state: 'cancelled' });
    report(item.id, { state: 'sending' });
    try {
      await retry(call);
      report(item.id, { state: 'done' });
    } catch (error) {
      report(item.id, { state: 'failed', error: failureText(error) });
    }
  };
  const oneCount = (item: SendItem) => one(item, () => sender.single(item.apartmentId, item.persons!));

  const counts = items.filter((i) => i.kind === 'count');
  const batches: SendItem[][] = [];
  for (let i = 0; i < counts.length; i += BATCH) batches.push(counts.slice(i, i + BATCH));
  await pool(batches, PARALLEL, async (batch) => {
    if (stopped()) return batch.forEach((i) => report(i.id, { state: 'cancelled' }));
    if (!bulkOn) {
      for (const item of batch) await oneCount(item);
      return;
    }
    batch.forEach((i) => report(i.id, { state: 'sending' }));
    try {
      const answer = await retry(() => sender.bulk(batch.map((i) => ({ apartment_id: i.apartmentId, persons_count: i.persons! }))));
      const results = Array.isArray((answer as { results?: unknown })?.results) ? ((answer as { results: unknown[] }).results as Rec[]) : [];
      const byId = new Map(results.map((r) => [str(r?.apartment_id), r]));
      for (const item of batch) {
        const r = byId.get(item.apartmentId);
        if (r && r.ok === true) report(item.id, { state: 'done' });
        else report(item.id, { state: 'failed', error: maskCnp(r && typeof r.error === 'string' && r.error ? r.error : 'Serverul nu a confirmat acest apartament.') });
      }
    } catch (error) {
      const status = statusOf(error);
      if (status === 404 || status === 405) bulkOn = false;
      if (status === 404 || status === 405 || status >= 500) {
        batch.forEach((i) => report(i.id, { state: 'waiting' }));
        for (const item of batch) await oneCount(item);
      } else {
        const text = failureText(error);
        batch.forEach((i) => report(i.id, { state: 'failed', error: text }));
      }
    }
  });

  const byApartment = new Map<string, SendItem[]>();
  for (const item of items.filter((i) => i.kind === 'person')) {
    const list = byApartment.get(item.apartmentId);
    if (list) list.push(item);
    else byApartment.set(item.apartmentId, [item]);
  }
  await pool([...byApartment.values()], PARALLEL, async (list) => {
    for (const item of list)
      await one(item, () => (item.residentId
        ? sender.updateResident(item.apartmentId, item.residentId, item.body ?? {})
        : sender.addResident(item.apartmentId, item.body ?? {})));
  });
}

export function endMessage(done: number, failed: number, cancelled: number, year: number, month: number): string {
  if (cancelled > 0)
    return `Trimiterea a fost oprită: ${done} aplicate, ${cancelled} netrimise. Le poți trimite acum din butonul „Trimite restul".`;
  if (failed > 0)
    return `${countWithDe(failed, 'operație nu a reușit', 'operații nu au reușit')}. Valorile rămân în tabel: descarcă raportul (cu motiv și sfat pe fiecare rând) sau reîncearcă.`;
  return `${pluralRo(done, 'Operația a fost aplicată', `Toate cele ${countWithDe(done, 'operație', 'operații')} au fost aplicate`, `Toate cele ${countWithDe(done, 'operație', 'operații')} au fost aplicate`)} pentru ${periodText(year, month)}. Lista din ecran a fost reîncărcată.`;
}

// ---------------------------------------------------------------------------------------------------
// Report

export function advice(category: string, reason: string): string {
  const t = `${category} ${reason}`.toLowerCase();
  const has = (...w: string[]) => w.some((x) => t.includes(x));
  if (has('negăsit', 'niciun apartament', 'nu a fost găsit')) return 'Verifică numărul, blocul și scara în fișier sau alege apartamentul în tabel.';
  if (has('ambigu')) return 'Adaugă blocul/scara în fișier sau alege apartamentul în tabel.';
  if (has('duplicat', 'apare și pe', 'de mai multe ori')) return 'Lasă un singur rând pentru acest apartament.';
  if (has('încredere', 'confirm')) return 'Deschide „Verifică sursa”, compară cu documentul și confirmă sau corectează valoarea.';
  if (has('prea multe cereri', '429')) return 'Serverul a limitat cererile. Așteaptă un minut și apasă „Reîncearcă cele eșuate”.';
  if (has('nu ai dreptul', '403', 'permisiun')) return 'Contul tău nu poate modifica acest apartament. Cere unui administrator.';
  if (has('număr', 'persoane', 'valoare', 'nume', 'dată', 'data')) return 'Corectează valoarea în fișier (sau în tabel) și încearcă din nou.';
  return 'Reîncearcă. Dacă se repetă, trimite raportul administratorului aplicației.';
}

export interface ReportLine {
  src: number;
  kind: 'Declarație' | 'Locatar';
  apartment: string;
  building: string;
  staircase: string;
  value: string;
  category: string;
  reason: string;
}

export const REPORT_NAME = 'raport-import-persoane.csv';

/** The report: failed items and rows held back, with advice; identity codes masked in every cell. */
export function reportCsv(lines: ReportLine[]): string {
  return toCsv([
    ['Rând în fișier', 'Tip', 'Apartament', 'Bloc', 'Scară', 'Valoare', 'Categorie', 'Motiv', 'Ce poți face'],
    ...lines.map((l) => [
      l.src, l.kind, maskCnp(l.apartment), maskCnp(l.building), maskCnp(l.staircase), maskCnp(l.value), l.category,
      maskCnp(l.reason), advice(l.category, l.reason),
    ]),
  ]);
}
