// The ready-made layouts of the custom payment list: each is a set of options laid over the month's
// defaults. Applying one keeps the signer names already typed; a layout is "active" when applying it
// again would change nothing.
import { countWithDe } from '../../core/format';
import type { BillsDataset } from './billsDataset';
import {
  SIGN_ROLES,
  cloneOptions,
  defaultOptions,
  optionsKey,
  type BillsPdfOptions,
  type SignRole,
  type Signer,
} from './billsPdf.options';

type Month = Pick<BillsDataset, 'categories' | 'units' | 'records'>;
type Settings = Partial<BillsPdfOptions>;

export interface PdfFormat {
  id: string;
  name: string;
  tag: string;
  description: string;
  settings: (dataset: Month) => Settings;
}

export interface FormatSummary {
  id: string;
  name: string;
  tag: string;
  description: string;
}

const cats = (d: Month) => d.categories.map((c) => `cat:${c}`);
const hasConsumption = (d: Month, name: string) => d.records.some((r) => Math.abs(r.qty[name] ?? 0) > 0);
const allSigned = { signAdministrator: true, signPresident: true, signCensor: true } as const;
const blackAndWhite = { accent: '000000', noFills: true, grid: 'all', zebra: false } as const;
const allBold = { boldTitle: true, boldHeader: true, boldTotals: true, boldBody: true } as const;
const pagePerStaircase = { groupBy: 'staircase', pageBreakPerGroup: true, groupPageHeader: true, groupSubtotals: true, totalsRow: false } as const;

const CASARIS_ORDER = ['apă rece', 'apă caldă', 'meteoric', 'citire', 'energ', 'gaz', 'salubrit', 'salar', 'interfon', 'comision', 'divers', 'administr', 'curăț'];

/** Expense columns in the order of the Casaris layout; names without a known fragment last, ties in the month's order. */
export function casarisOrder(categories: readonly string[]): string[] {
  const rank = (name: string) => {
    const lower = name.toLocaleLowerCase('ro');
    const i = CASARIS_ORDER.findIndex((fragment) => lower.includes(fragment));
    return i < 0 ? CASARIS_ORDER.length : i;
  };
  return categories.map((name, i) => ({ name, i, r: rank(name) })).sort((a, b) => a.r - b.r || a.i - b.i).map((x) => x.name);
}

export const PDF_FORMATS: readonly PdfFormat[] = [
  {
    id: 'oficial',
    name: 'Oficial complet',
    tag: 'Implicit',
    description: 'Lista standard: cheltuieli, fonduri, restanță, penalizări, plătit și rest, pe scări.',
    settings: () => ({}),
  },
  {
    id: 'compact-a4',
    name: 'Compact A4 portret',
    tag: 'Compact',
    description: 'O pagină îngustă cu strictul necesar: apartament, proprietar, total lună, restanță, de achitat.',
    settings: () => ({
      paper: 'a4', orientation: 'portrait', margin: 8, fontSize: 7.5, headerStyle: 'short',
      columns: ['apartment', 'owner', 'monthTotal', 'carried', 'penalties', 'totalDue', 'remaining'],
      groupBy: 'none', groupSubtotals: false, hideEmptyColumns: true,
      showAddress: false, showBank: false, showLogo: false, zebra: true,
    }),
  },
  {
    id: 'peisaj-a3',
    name: 'Peisaj mare A3',
    tag: 'A3',
    description: 'Pentru asociații mari: A3 peisaj, toate cheltuielile pe coloane, fonduri separate, pe scări.',
    settings: (d) => ({
      paper: 'a3', orientation: 'landscape', margin: 10, fontSize: 8,
      columns: ['apartment', 'staircase', 'owner', 'persons', ...cats(d), 'repairFund', 'rollingFund', 'monthTotal', 'carried', 'penalties', 'totalDue', 'paid', 'remaining'],
      groupBy: 'staircase', groupSubtotals: true, hideEmptyColumns: true, zebra: true,
    }),
  },
  {
    id: 'velisa',
    name: 'Ca la Velisa',
    tag: 'Excel',
    description: 'Lista din Excel-ul administratorului: „LISTA DE PLATĂ / LUNA IUL26”, o scară pe pagină, numere 0.00.',
    settings: (d) => ({
      paper: 'a4', orientation: 'landscape', margin: 10, font: 'inter', fontSize: 8,
      columns: ['apartment', 'persons', ...cats(d), 'repairFund', 'rollingFund', 'monthTotal', 'carried', 'penalties', 'totalDue'],
      labels: { apartment: 'Nr. ap.', persons: 'Nr. pers.', repairFund: 'Fond repar.', rollingFund: 'Fond rulment', monthTotal: 'Întreținere', carried: 'Restanțe', totalDue: 'TOTAL' },
      hideEmptyColumns: true,
      title: 'LISTA DE PLATĂ', titleUppercase: true, periodFormat: 'short', headerLayout: 'centered', datesStyle: 'excel',
      ...blackAndWhite, ...allBold,
      numAlign: 'center', numberFormat: 'plain', decimals: 2, zeroAsDash: false,
      zeroBlankColumns: ['carried', 'penalties'], totalLabel: 'TOTAL',
      ...pagePerStaircase,
      showCif: false, showAddress: false, showBank: false, showLogo: false, showGenerated: false,
      ...allSigned,
      signOrder: ['administrator', 'censor', 'president'],
      signers: { administrator: { label: 'Întocmit de Administrator:' }, censor: { label: 'Cenzor:' }, president: { label: 'Verificat de Președinte:' } },
    }),
  },
  {
    id: 'casaris',
    name: 'Casaris',
    tag: 'Casaris',
    description: 'Layout-ul clasic Casaris: cotă-parte, consum mc la apă, total lună, abonament, restanță, penalizări, total de plată.',
    settings: (d) => {
      const ordered = casarisOrder(d.categories);
      const middle = ordered.flatMap((name) => (hasConsumption(d, name) ? [`qty:${name}`, `cat:${name}`] : [`cat:${name}`]));
      const labels: Record<string, string> = {
        apartment: 'Nr. ap.', persons: 'Nr. pers.', shares: 'Cota parte', monthTotal: 'Total lună', rollingFund: 'Abonament',
        carried: 'Restanță întreținere', penalties: 'Penalizări', totalDue: 'Total de plată',
      };
      for (const key of middle) if (key.startsWith('qty:')) labels[key] = 'consum mc';
      return {
        paper: 'a4', orientation: 'landscape', margin: 8, fontSize: 7, font: 'inter',
        columns: ['apartment', 'persons', 'shares', ...middle, 'monthTotal', 'rollingFund', 'carried', 'penalties', 'totalDue'],
        labels, hideEmptyColumns: true,
        title: 'LISTA DE PLATĂ', titleUppercase: true, periodFormat: 'long', headerLayout: 'centered', datesStyle: 'excel',
        ...blackAndWhite, ...allBold,
        numAlign: 'center', numberFormat: 'plain', decimals: 2, zeroAsDash: false,
        zeroBlankColumns: ['carried', 'penalties', 'rollingFund'], totalLabel: 'TOTAL',
        ...pagePerStaircase,
        showCif: true, showAddress: true, showBank: true, showLogo: false, showGenerated: false,
        ...allSigned,
        signOrder: ['administrator', 'censor', 'president'],
        signers: { administrator: { label: 'Administrator:' }, censor: { label: 'Cenzor:' }, president: { label: 'Președinte:' } },
      };
    },
  },
  {
    id: 'generic-domusvera',
    name: 'Generic DomusVera',
    tag: 'DomusVera',
    description: 'Designul standard al aplicației și al serverului: o scară pe pagină, „Total plată” lângă apartament.',
    settings: (d) => ({
      paper: 'a4', orientation: 'landscape', margin: 8, fontSize: 7.5,
      columns: ['apartment', 'totalDue', 'persons', 'surface', ...cats(d), 'repairFund', 'monthTotal', 'carried', 'penalties', 'rollingFund', 'paid'],
      labels: {
        apartment: 'Nr. ap.', totalDue: 'Total plată', persons: 'Nr. pers.', surface: 'SU', repairFund: 'Fond repar.',
        monthTotal: 'Total lună', carried: 'Restanțe', rollingFund: 'Fond rul.', paid: 'Încasări',
      },
      hideEmptyColumns: true, emphasizeColumns: ['totalDue', 'monthTotal'],
      title: 'Listă de plată', titleUppercase: true, headerLayout: 'centered',
      accent: '444444', grid: 'all', zebra: false,
      ...pagePerStaircase,
      totalLabel: 'TOTAL', zeroAsDash: false,
      zeroBlankColumns: ['carried', 'penalties', 'rollingFund', 'paid', 'repairFund', ...cats(d)],
      ...allSigned,
      signOrder: ['president', 'administrator', 'censor'],
    }),
  },
  {
    id: 'formular-clasic',
    name: 'Formular clasic pe coloane',
    tag: 'Repartizare',
    description: 'Ca „Repartizare cheltuieli” din exemple: o coloană pentru fiecare cheltuială, apoi fond și TOTAL.',
    settings: (d) => {
      const columns = ['apartment', 'persons', ...cats(d), 'repairFund', 'rollingFund', 'monthTotal'];
      return {
        columns, paper: columns.length > 15 ? 'a3' : 'a4', orientation: 'landscape', margin: 10, fontSize: 8, headerStyle: 'short',
        labels: { apartment: 'Nr. ap.', persons: 'Nr. pers.', repairFund: 'Fond repar.', rollingFund: 'Fond rulment', monthTotal: 'TOTAL' },
        hideEmptyColumns: true, title: 'REPARTIZARE CHELTUIELI', headerLayout: 'centered',
        ...blackAndWhite, boldBody: true,
        numAlign: 'center', numberFormat: 'plain', zeroAsDash: true, totalLabel: 'TOTAL',
        groupBy: 'staircase', groupSubtotals: true,
        showAddress: false, showBank: false, showLogo: false, showDates: false,
        ...allSigned,
        signOrder: ['administrator', 'censor', 'president'],
      };
    },
  },
  {
    id: 'doar-restante',
    name: 'Doar restanțe',
    tag: 'Restanțe',
    description: 'Numai apartamentele cu rest de plată, cele mai mari sume primele; fără cheltuielile lunii.',
    settings: () => ({
      paper: 'a4', orientation: 'portrait', fontSize: 9,
      columns: ['apartment', 'staircase', 'owner', 'carried', 'penalties', 'totalDue', 'paid', 'remaining'],
      title: 'Situația restanțelor', subtitle: 'Doar apartamentele cu rest de plată',
      onlyDebt: true, hideEmptyColumns: true, sort: 'remaining', sortDesc: true,
      groupBy: 'none', groupSubtotals: false, emphasizeColumns: ['remaining'], accent: 'B42318', zebra: true,
    }),
  },
  {
    id: 'fara-fonduri',
    name: 'Fără fonduri',
    tag: 'Cheltuieli',
    description: 'Doar cheltuielile lunii și totalul lor: fără fond de reparații, rulment, restanțe sau penalizări.',
    settings: (d) => {
      const own = d.categories.length <= 6 ? cats(d) : [];
      return {
        columns: ['apartment', 'staircase', 'owner', ...own, 'expenses'],
        labels: { expenses: 'Total cheltuieli' },
        paper: 'a4', orientation: own.length > 3 ? 'landscape' : 'portrait',
        subtitle: 'Doar cheltuielile lunii — fără fonduri, restanțe și penalizări',
        groupBy: 'staircase', groupSubtotals: true, emphasizeColumns: ['expenses'],
      };
    },
  },
  {
    id: 'consumuri',
    name: 'Consumuri detaliate',
    tag: 'Consum',
    description: 'Consumul din contoare (m³, kWh) lângă suma fiecărei utilități; celelalte cheltuieli doar ca sumă.',
    settings: (d) => {
      const withUnit = (name: string) => (d.units[name] ?? '').trim() !== '';
      const middle = d.categories.flatMap((name) => (withUnit(name) ? [`qty:${name}`, `cat:${name}`] : [`cat:${name}`]));
      const labels: Record<string, string> = {};
      for (const name of d.categories) if (withUnit(name)) labels[`cat:${name}`] = `${name} (lei)`;
      const columns = ['apartment', 'staircase', 'persons', ...middle, 'monthTotal', 'totalDue'];
      return {
        columns, labels, paper: columns.length > 15 ? 'a3' : 'a4', orientation: 'landscape', margin: 10, fontSize: 8,
        hideEmptyColumns: true, groupBy: 'staircase', groupSubtotals: true,
        subtitle: d.categories.some(withUnit) ? 'Cu consumurile de pe contoare' : 'Luna aceasta nu are consumuri pe contoare în date',
      };
    },
  },
  {
    id: 'avizier',
    name: 'Avizier',
    tag: 'Font mare',
    description: 'Font mare, lizibil de la distanță: doar apartamentul, totalul de plată și scadența.',
    settings: () => ({
      paper: 'a4', orientation: 'portrait', margin: 15, fontSize: 15,
      columns: ['apartment', 'totalDue'], labels: { apartment: 'Apartament', totalDue: 'Total de plată (lei)' },
      groupBy: 'staircase', groupSubtotals: false, totalsRow: false, dueProminent: true, emphasizeColumns: ['totalDue'],
      showCif: false, showAddress: false, showBank: false, showGenerated: false,
    }),
  },
  {
    id: 'alb-negru',
    name: 'Alb-negru economic',
    tag: 'Alb-negru',
    description: 'Fără culoare și fără fundaluri: se tipărește ieftin la orice imprimantă, cu linii subțiri.',
    settings: () => ({
      ...blackAndWhite, showLogo: false, watermark: false,
      columns: ['apartment', 'staircase', 'owner', 'expenses', 'funds', 'monthTotal', 'carried', 'penalties', 'totalDue'],
      hideEmptyColumns: true, fontSize: 8.5,
    }),
  },
  {
    id: 'semnaturi-pv',
    name: 'Cu semnături și proces-verbal',
    tag: 'Semnături',
    description: 'Semnăturile administratorului, președintelui și cenzorului, plus procesul-verbal de afișare.',
    settings: () => ({
      paper: 'a4', orientation: 'portrait', margin: 12, fontSize: 8.5,
      columns: ['apartment', 'owner', 'monthTotal', 'carried', 'penalties', 'totalDue', 'paid', 'remaining'],
      hideEmptyColumns: true, groupBy: 'none', groupSubtotals: false,
      subtitle: 'Cu proces-verbal de afișare la avizier', ...allSigned, postingRecord: true,
    }),
  },
  {
    id: 'pe-scari',
    name: 'Pe scări, pagină separată',
    tag: 'Pe scări',
    description: 'Fiecare scară începe pe pagina ei, cu antet și subtotal; la final, totalul asociației.',
    settings: () => ({
      paper: 'a4', orientation: 'landscape',
      columns: ['apartment', 'owner', 'persons', 'expenses', 'funds', 'monthTotal', 'carried', 'penalties', 'totalDue', 'paid', 'remaining'],
      hideEmptyColumns: true, ...pagePerStaircase, totalsRow: true, totalLabel: 'TOTAL ASOCIAȚIE',
    }),
  },
  {
    id: 'minimal',
    name: 'Minimal',
    tag: 'Minimal',
    description: 'Trei coloane: apartament, proprietar, total de plată. Fără antet încărcat.',
    settings: () => ({
      paper: 'a4', orientation: 'portrait', fontSize: 10,
      columns: ['apartment', 'owner', 'totalDue'], labels: { totalDue: 'Total de plată' },
      groupBy: 'none', groupSubtotals: false, grid: 'none',
      showCif: false, showAddress: false, showBank: false, showLogo: false, showGenerated: false, repeatTitle: false,
    }),
  },
];

export const FORMAT_COUNT = PDF_FORMATS.length;

/** The four layouts the official tab offers as shortcuts. */
export const OFFICIAL_TAB_FORMATS: readonly FormatSummary[] = ['casaris', 'velisa', 'formular-clasic', 'generic-domusvera'].map((id) => {
  const f = PDF_FORMATS.find((x) => x.id === id)!;
  return { id: f.id, name: f.name, tag: f.tag, description: f.description };
});

export function findFormat(id: string | null | undefined): PdfFormat | undefined {
  return PDF_FORMATS.find((f) => f.id === id);
}

/** The month's defaults with the layout's settings over them, keeping the signer names of `current`. */
export function applyFormat(format: PdfFormat, current: BillsPdfOptions | null, dataset: Month): BillsPdfOptions {
  const base = defaultOptions(dataset);
  const settings = format.settings(dataset);
  const out: BillsPdfOptions = cloneOptions({ ...base, ...settings, labels: { ...base.labels, ...settings.labels }, signers: { ...base.signers } });
  for (const role of SIGN_ROLES) {
    const own: Signer | undefined = settings.signers?.[role];
    const name = current?.signers[role]?.name;
    const signer: Signer = { ...(out.signers[role] ?? {}), ...(own ?? {}) };
    if (name) signer.name = name;
    if (Object.keys(signer).length > 0) out.signers[role as SignRole] = signer;
  }
  return out;
}

export function isFormatActive(format: PdfFormat, current: BillsPdfOptions, dataset: Month): boolean {
  return optionsKey(applyFormat(format, current, dataset)) === optionsKey(current);
}

/** "{tag} · {A4|A3} {portret|peisaj} · {n} coloane", for a layout applied to a sample month. */
export function formatLine(format: PdfFormat, sample: Month): string {
  const o = applyFormat(format, null, sample);
  const n = o.columns.length;
  return `${format.tag} · ${o.paper.toUpperCase()} ${o.orientation === 'portrait' ? 'portret' : 'peisaj'} · ${countWithDe(n, 'coloană', 'coloane')}`;
}
