// The heat methods, apartment states, fields, cost components and legal references, as data.
import type { Tone } from '../../core/toolkit';

export type StateCode = 'connected' | 'disconnected_pipes' | 'disconnected_no_pipes' | 'own_boiler' | 'partial' | 'commercial';
export type FieldKey =
  | 'useful_area' | 'set_value' | 'k_factor' | 'cota' | 'heated_volume' | 'radiator_elements'
  | 'installed_power_kw' | 'coefficient' | 'has_repartitor' | 'radiators';
export type MethodCode =
  | 'ordin7_repartitoare' | 'ordin483_set' | 'contoare_individuale' | 'suprafata_utila' | 'cota_indiviza'
  | 'volum' | 'elemente' | 'putere_instalata' | 'mixt' | 'set' | 'repartitor';
export type RefKey =
  | 'scope' | 'common' | 'individual' | 'disconnected' | 'no allocator' | 'zone' | 'provider' | 'SET' | 'SET pipes'
  | 'k factor' | 'area' | 'commercial' | 'disconnected share' | 'disconnection' | 'binomial' | 'null decision'
  | 'free criteria' | 'quota' | 'draft';

export interface StateInfo {
  value: StateCode;
  label: string;
  short: string;
  tone: Tone;
  hint: string;
  disconnected: boolean;
  pipes: boolean;
  ref?: RefKey;
}

export const STATES: readonly StateInfo[] = [
  { value: 'connected', label: 'Branșat', short: 'Branșat', tone: 'ok', hint: 'Are calorifere active și consumă din instalația blocului.', disconnected: false, pipes: false },
  { value: 'disconnected_pipes', label: 'Debranșat, cu țevi prin apartament', short: 'Debranșat + țevi', tone: 'warn', hint: 'Nu mai are calorifere active, dar coloanele blocului trec prin apartament. Plătește cota din consumul comun (Ordin 7/2024) sau și SET-ul coloanelor (Ordin 483/2008).', disconnected: true, pipes: true, ref: 'disconnected' },
  { value: 'disconnected_no_pipes', label: 'Debranșat, fără țevi', short: 'Debranșat', tone: 'neutral', hint: 'Nicio țeavă a blocului nu trece prin apartament. Plătește doar cota din consumul comun.', disconnected: true, pipes: false, ref: 'disconnected share' },
  { value: 'own_boiler', label: 'Centrală proprie', short: 'Centrală proprie', tone: 'info', hint: 'E deconectat de la încălzirea blocului, cu centrală de apartament. Ca la debranșat: dacă are coloane prin casă, tratează-l ca „debranșat, cu țevi”.', disconnected: true, pipes: true, ref: 'disconnection' },
  { value: 'partial', label: 'Parțial (unele calorifere debranșate)', short: 'Parțial', tone: 'warn', hint: 'Rămâne branșat, cu mai puține calorifere. În metoda SET se recalculează cu factorul k; cu repartitoare, contează doar caloriferele rămase.', disconnected: false, pipes: false, ref: 'k factor' },
  { value: 'commercial', label: 'Spațiu comercial / altă destinație', short: 'Comercial', tone: 'brand', hint: 'Spațiu cu altă destinație decât locuință. În metoda SET are SET 4 propriu.', disconnected: false, pipes: false, ref: 'commercial' },
];

export function stateInfo(code: string | null | undefined): StateInfo {
  return STATES.find((s) => s.value === code) ?? STATES[0];
}

export interface FieldInfo {
  key: FieldKey;
  label: string;
  short: string;
  unit: string;
  decimals: number;
  hint: string;
}

export const FIELDS: Record<FieldKey, FieldInfo> = {
  useful_area: { key: 'useful_area', label: 'Suprafață utilă', short: 'Supr. utilă', unit: 'mp', decimals: 2, hint: 'Din actul de proprietate sau schița cadastrală. Se folosește la cota indiviză (consumul comun).' },
  set_value: { key: 'set_value', label: 'SET', short: 'SET', unit: 'mp SET', decimals: 4, hint: 'Suprafața echivalent termică din tabelul centralizator. La debranșați: doar coloanele din locuință.' },
  k_factor: { key: 'k_factor', label: 'Factor k', short: 'k', unit: '', decimals: 4, hint: 'k = SET modificat / SET de proiect. Gol = 1 (corpuri neschimbate). Ordin 483/2008, art. 9 pct. 14.' },
  cota: { key: 'cota', label: 'Cotă indiviză', short: 'Cotă', unit: '', decimals: 4, hint: 'Cota indiviză din registrul apartamentului.' },
  heated_volume: { key: 'heated_volume', label: 'Volum încălzit', short: 'Volum', unit: 'mc', decimals: 2, hint: 'Volumul locuinței încălzite.' },
  radiator_elements: { key: 'radiator_elements', label: 'Elemente calorifer', short: 'Elemente', unit: '', decimals: 0, hint: 'Numărul total de elemente (secțiuni) de calorifer active.' },
  installed_power_kw: { key: 'installed_power_kw', label: 'Putere instalată', short: 'Putere', unit: 'kW', decimals: 3, hint: 'Puterea termică instalată a caloriferelor active.' },
  coefficient: { key: 'coefficient', label: 'Coeficient poziție', short: 'Coef.', unit: '', decimals: 3, hint: 'Multiplicator pentru poziția apartamentului (colț, ultimul etaj…). 1 = fără corecție. La repartitoare, unitățile corectate de prestator au deja factorii din anexa 1: lasă 1.' },
  has_repartitor: { key: 'has_repartitor', label: 'Repartitor', short: 'Repart.', unit: '', decimals: 0, hint: 'Are repartitoare montate și citibile. Fără repartitor, unitățile se calculează (Ordin 7/2024, art. 9 și 17).' },
  radiators: { key: 'radiators', label: 'Calorifere (rămase / total)', short: 'Calorifere', unit: '', decimals: 0, hint: 'La „parțial”: câte calorifere au rămas active din câte erau.' },
};

export type LegalClass = 'mandatory' | 'no_allocators' | 'draft' | 'free' | 'legacy';

export interface MethodInfo {
  value: MethodCode;
  label: string;
  short: string;
  legal: LegalClass;
  badge: string;
  fields: FieldKey[];
  readings: string | null;
  zone: boolean;
  setTotals: boolean;
  pipes: boolean;
  fixedPart: boolean;
  legacy: boolean;
  summary: string;
  when: string;
  data: string[];
  law: string[];
  refs: RefKey[];
}

const FREE_WHEN = 'Doar dacă AGA a hotărât-o.';

export const METHODS: readonly MethodInfo[] = [
  { value: 'ordin7_repartitoare', label: 'Repartitoare de costuri — Ordin ANRE 7/2024', short: 'Repartitoare', legal: 'mandatory', badge: 'Obligatorie cu repartitoare', fields: ['useful_area', 'has_repartitor', 'set_value', 'coefficient'], readings: 'unități', zone: true, setTotals: false, pipes: false, fixedPart: false, legacy: false,
    summary: 'O parte din energie (30–60%, din tabel) e „comună” și se împarte pe suprafața utilă a tuturor. Restul se împarte după unitățile citite pe repartitoare.',
    when: 'Bloc cu distribuție verticală și repartitoare montate pe calorifere.',
    data: ['zona de temperatură', 'suprafața utilă a fiecărui apartament', 'unități de consum lunare din centralizatorul prestatorului', 'starea apartamentului (conectat / debranșat)'],
    law: ['Cu repartitoare montate, repartizarea o face prestatorul autorizat; aplicația verifică și simulează.', 'Procentul comun vine din anexa 2, după zonă, lună și gradul de deconectare.', 'Cine s-a debranșat plătește doar cota din consumul comun — chiar dacă are țevi prin casă.'],
    refs: ['provider', 'common', 'individual', 'disconnected', 'zone'] },
  { value: 'ordin483_set', label: 'Suprafață echivalent termică (SET) — Ordin 483/2008', short: 'SET', legal: 'no_allocators', badge: 'Fără repartitoare', fields: ['useful_area', 'set_value', 'k_factor', 'radiators'], readings: null, zone: false, setTotals: true, pipes: false, fixedPart: false, legacy: false,
    summary: 'Din inventarul instalației se iau SET-urile: apartamente conectate, coloane din apartamentele debranșate, spații comune. Debranșatul cu țevi plătește și pentru coloanele din casa lui.',
    when: 'Bloc fără repartitoare, cu apartamente debranșate sau spații comerciale.',
    data: ['tabelul centralizator SET', 'suprafața utilă a fiecărui apartament', 'SET-ul coloanelor la debranșați', 'factorul k unde corpurile au fost modificate'],
    law: ['Este regula pentru blocurile fără repartitoare cu deconectări (Ordinul 483/2008, art. 12).', 'Debranșat cu țevi: cota din spațiile comune + SET-ul coloanelor din locuință.', 'Debranșat fără țevi (SET 0): doar cota din spațiile comune.'],
    refs: ['SET', 'SET pipes', 'k factor', 'commercial'] },
  { value: 'contoare_individuale', label: 'Contoare individuale de căldură (distribuție orizontală)', short: 'Contoare', legal: 'draft', badge: 'Proiect ANRE', fields: ['useful_area'], readings: 'Gcal', zone: false, setTotals: false, pipes: false, fixedPart: false, legacy: false,
    summary: 'Consumul comun = contorul de branșament minus suma contoarelor din apartamente. Fiecare plătește ce arată contorul lui, plus cota din consumul comun.',
    when: 'Distribuție orizontală, cu contor de căldură în fiecare apartament.',
    data: ['citirea contorului fiecărui apartament (în Gcal)', 'suprafața utilă'],
    law: ['Regulamentul pentru acest caz este încă proiect ANRE — calculul e orientativ.', 'Până la publicare se aplică dispoziții din Ordinul 343/2010.'],
    refs: ['draft', 'scope'] },
  { value: 'suprafata_utila', label: 'Pe suprafață utilă', short: 'Suprafață', legal: 'free', badge: 'Decizie AGA', fields: ['useful_area', 'coefficient', 'radiators'], readings: null, zone: false, setTotals: false, pipes: true, fixedPart: false, legacy: false,
    summary: 'Costul se împarte proporțional cu suprafața utilă. Simplu, dar nu ține cont de consum.',
    when: 'Fără repartitoare și fără deconectări este chiar regula legală (Ordinul 483/2008, art. 12 alin. 2 lit. a). Altfel e o alegere a AGA.',
    data: ['suprafața utilă a fiecărui apartament'],
    law: ['Fără repartitoare și fără deconectări: e metoda din Ordinul 483/2008 art. 12 alin. 2 lit. a).', 'Dacă blocul are repartitoare sau deconectări, o hotărâre AGA contrară poate fi nulă.'],
    refs: ['area', 'null decision', 'free criteria'] },
  { value: 'cota_indiviza', label: 'Pe cotă-parte indiviză', short: 'Cotă indiviză', legal: 'free', badge: 'Decizie AGA', fields: ['cota', 'useful_area', 'coefficient', 'radiators'], readings: null, zone: false, setTotals: false, pipes: true, fixedPart: false, legacy: false,
    summary: 'Costul se împarte după cota indiviză din registrul apartamentelor. Legal pentru cheltuielile comune, nu pentru consumul individual.',
    when: 'Cheltuieli comune. Pentru încălzirea proprietăților individuale, legea cere consumul.',
    data: ['cota indiviză (din apartament)'],
    law: ['Cota indiviză se calculează pe suprafața utilă și se aplică cheltuielilor comune.', 'Pentru consumul individual de încălzire, legea trimite la contoare/repartitoare.'],
    refs: ['quota', 'free criteria'] },
  { value: 'volum', label: 'Pe volum încălzit', short: 'Volum', legal: 'free', badge: 'Decizie AGA', fields: ['heated_volume', 'useful_area', 'coefficient', 'radiators'], readings: null, zone: false, setTotals: false, pipes: true, fixedPart: false, legacy: false,
    summary: 'Costul se împarte proporțional cu volumul locuinței (mp × înălțime). Ține cont de apartamentele cu tavane înalte.',
    when: 'Doar dacă AGA a hotărât-o; nu e prevăzută în ordinele de repartizare.',
    data: ['volumul încălzit al fiecărui apartament (mc)'],
    law: ['Nu apare ca metodă în Ordinul 483/2008 sau în Ordinul ANRE 7/2024.', 'Riscul: o hotărâre AGA contrară metodologiei poate fi nulă.'],
    refs: ['free criteria', 'null decision'] },
  { value: 'elemente', label: 'Pe număr de elemente de calorifer', short: 'Elemente', legal: 'free', badge: 'Decizie AGA', fields: ['radiator_elements', 'useful_area', 'coefficient', 'radiators'], readings: null, zone: false, setTotals: false, pipes: true, fixedPart: false, legacy: false,
    summary: 'Costul se împarte după numărul de elemente (secțiuni) de calorifer din fiecare apartament.',
    when: 'Practică veche; nu e metodă reglementată. SET-ul reglementat se măsoară pe tip de corp, nu pe număr de elemente.',
    data: ['numărul de elemente de calorifer'],
    law: ['Nu e prevăzută în ordinele de repartizare.', 'Seamănă cu metoda SET, dar fără măsurătorile din inventar.'],
    refs: ['free criteria', 'null decision'] },
  { value: 'putere_instalata', label: 'Pe putere termică instalată', short: 'Putere', legal: 'free', badge: 'Decizie AGA', fields: ['installed_power_kw', 'useful_area', 'coefficient', 'radiators'], readings: null, zone: false, setTotals: false, pipes: true, fixedPart: false, legacy: false,
    summary: 'Costul se împarte proporțional cu puterea instalată (kW) a caloriferelor din apartament.',
    when: FREE_WHEN,
    data: ['puterea instalată a fiecărui apartament (kW)'],
    law: ['Nu e prevăzută în ordinele de repartizare.'],
    refs: ['free criteria', 'null decision'] },
  { value: 'mixt', label: 'Mixt: parte fixă + parte variabilă (binom)', short: 'Mixt', legal: 'free', badge: 'Decizie AGA', fields: ['useful_area', 'cota', 'heated_volume', 'coefficient', 'radiators'], readings: 'unități', zone: false, setTotals: false, pipes: true, fixedPart: true, legacy: false,
    summary: 'O parte din cost (procent ales) se împarte fix, pe suprafață; restul după consum. Procentul îl fixează AGA.',
    when: 'Fără procent prevăzut de lege pentru repartizarea între consumatori.',
    data: ['procentul fix', 'baza părții fixe (suprafață, cotă, volum…)', 'consumul lunar (citiri)'],
    law: ['Legea cunoaște prețul „binom” la furnizor, nu un procent fix între consumatori.', 'Ordinul 7/2024 are, structural, o parte comună (30–60%) și una individuală.'],
    refs: ['binomial', 'common', 'null decision'] },
  { value: 'set', label: 'SET (formula veche, simplificată)', short: 'SET (vechi)', legal: 'legacy', badge: 'Formulă veche', fields: ['set_value', 'has_repartitor'], readings: null, zone: false, setTotals: true, pipes: false, fixedPart: false, legacy: true,
    summary: 'Formula simplificată de dinainte: spații comune după SET, restul între conectate și debranșate după SET. Nu folosește citiri și nu ține cont de suprafața utilă.',
    when: 'Configurări create înainte de metodele din Ordinul 7/2024.',
    data: ['SET asociație', 'SET spații comune', 'SET pe apartament'],
    law: ['Formulă simplificată, păstrată ca să nu se schimbe cifrele vechi.', 'Recomandat: treci pe metoda potrivită cu blocul tău.'],
    refs: ['SET'] },
  { value: 'repartitor', label: 'Repartitoare (formula veche, simplificată)', short: 'Repartitoare (vechi)', legal: 'legacy', badge: 'Formulă veche', fields: ['set_value', 'has_repartitor'], readings: null, zone: false, setTotals: true, pipes: false, fixedPart: false, legacy: true,
    summary: 'Aceeași formulă simplificată ca la „SET (vechi)”: nu citește indicațiile repartitoarelor.',
    when: 'Configurări create înainte de metodele din Ordinul 7/2024.',
    data: ['SET asociație', 'SET spații comune', 'SET pe apartament'],
    law: ['Formulă simplificată, păstrată ca să nu se schimbe cifrele vechi.', 'Pentru repartitoare reale, folosește „Repartitoare — Ordin ANRE 7/2024”.'],
    refs: ['provider'] },
];

export const CARD_DISCLAIMER = 'Nu e consultanță juridică: verifică cu contabilul sau cu un expert, mai ales la debranșări. Detalii: docs/heat-distribution-research.md.';

export const BADGE_TONE: Record<LegalClass, Tone> = { mandatory: 'ok', no_allocators: 'info', draft: 'warn', free: 'warn', legacy: 'neutral' };

/** The method of a stored code, case-insensitively; "repartitoare" is the old allocator formula. */
export function methodInfo(code: string | null | undefined): MethodInfo | null {
  const key = String(code ?? '').trim().toLowerCase();
  const wanted = key === 'repartitoare' ? 'repartitor' : key;
  return METHODS.find((m) => m.value === wanted) ?? null;
}

export function methodLabel(code: string | null | undefined): string {
  const m = methodInfo(code);
  if (m) return m.label;
  const raw = String(code ?? '').trim();
  return raw ? raw.replace(/_/g, ' ') : 'Metodă necunoscută';
}

export function methodShort(code: string | null | undefined): string {
  const m = methodInfo(code);
  if (m) return m.short;
  const raw = String(code ?? '').trim();
  return raw ? raw.replace(/_/g, ' ') : 'Necunoscută';
}

export interface LegalRef {
  text: string;
  /** Before " — ": the short form after a warning. */
  short: string;
  document: 'ord7' | 'ord483' | 'law325' | 'law196' | 'draft';
}

const REF_TEXT: Record<RefKey, [string, LegalRef['document']]> = {
  scope: ['Ordin ANRE 7/2024, art. 1 — se aplică la distribuție verticală, cu repartitoare', 'ord7'],
  common: ['Ordin ANRE 7/2024, art. 12–15 și anexa 2 — consumul comun (30–60%) se împarte pe cota indiviză, plătit de toți', 'ord7'],
  individual: ['Ordin ANRE 7/2024, art. 16 — consumul individual, după unitățile de consum corectate', 'ord7'],
  disconnected: ['Ordin ANRE 7/2024, art. 7 alin. 2 și art. 15 — deconectații au consum individual 0, dar plătesc cota din consumul comun, chiar dacă prin apartament trec coloane', 'ord7'],
  'no allocator': ['Ordin ANRE 7/2024, art. 9 și 17 — apartament fără repartitor: 1,1 × R_max × SET, sau 2 × R_max × suprafață', 'ord7'],
  zone: ['Ordin ANRE 7/2024, anexa 2 și Legea 226/2021 anexa 2 — zona de temperatură', 'ord7'],
  provider: ['Ordin ANRE 7/2024, art. 6 — cu repartitoare, repartizarea o face doar prestatorul autorizat ANRE', 'ord7'],
  SET: ['Ordin ANRSC 483/2008, art. 12 alin. 2 lit. b) — fără repartitoare, cu deconectări: metoda SET', 'ord483'],
  'SET pipes': ['Ordin ANRSC 483/2008, art. 12 alin. 2 lit. b) pct. 3 — deconectații plătesc SET-ul coloanelor care traversează locuința', 'ord483'],
  'k factor': ['Ordin ANRSC 483/2008, art. 9 pct. 14 — factorul k = SET modificat / SET proiect', 'ord483'],
  area: ['Ordin ANRSC 483/2008, art. 12 alin. 2 lit. a) — fără repartitoare și fără deconectări: pe suprafața utilă', 'ord483'],
  commercial: ['Ordin ANRSC 483/2008, art. 12 alin. 2 lit. b) pct. 2 și anexa 2 — spațiile cu altă destinație au SET 4 propriu', 'ord483'],
  'disconnected share': ['Legea 325/2006, art. 38 alin. 2 — proprietarii deconectați plătesc o cotă din energia spațiilor în proprietate indiviză, proporțională cu cota indiviză', 'law325'],
  disconnection: ['Legea 325/2006, art. 30 — debranșarea cere acordul AGA, notificarea furnizorului cu 30 de zile și nu se face în sezonul rece', 'law325'],
  binomial: ['Legea 325/2006, definiția „preț binom” — sumă fixă + sumă variabilă', 'law325'],
  'null decision': ['Legea 196/2018, art. 75 alin. 3 — hotărârile AGA care încalcă modul legal de repartizare sunt nule de drept', 'law196'],
  'free criteria': ['Legea 196/2018, art. 83 alin. 2 — consumurile individuale se repartizează după contoare/repartitoare, conform normelor, sau după alte criterii care le individualizează', 'law196'],
  quota: ['Legea 196/2018, art. 75 alin. 2 lit. c) și art. 84 — cota indiviză, pe suprafața utilă', 'law196'],
  draft: ['Proiect ANRE (oct. 2025) — distribuție orizontală cu contoare individuale; încă nepublicat în Monitorul Oficial', 'draft'],
};

export function legalRef(key: RefKey): LegalRef {
  const [text, document] = REF_TEXT[key];
  return { text, short: text.split(' — ')[0], document };
}

/** Where each legal text is published; a build setting, opened in the system browser. */
export const LEGAL_DOCUMENT_URLS: Record<LegalRef['document'], string> = {
  ord7: 'https://legislatie.just.ro/',
  ord483: 'https://legislatie.just.ro/',
  law325: 'https://legislatie.just.ro/',
  law196: 'https://legislatie.just.ro/',
  draft: 'https://www.anre.ro/',
};

export type ComponentKey = 'common' | 'loss' | 'fixed' | 'variable' | 'pipes' | 'economic';

export const COMPONENTS: readonly { key: ComponentKey; label: string; short: string; hint: string }[] = [
  { key: 'common', label: 'Consum comun', short: 'Comun', hint: 'Spații comune, conducte și coloane. Se plătește pe cota indiviză de toți, conectați sau nu.' },
  { key: 'loss', label: 'Pierderi punct termic', short: 'Pierderi', hint: 'Pierderile de la punctul termic, împărțite pe suprafața utilă a tuturor.' },
  { key: 'fixed', label: 'Componentă fixă', short: 'Fix', hint: 'Partea care nu depinde de consumul lunar.' },
  { key: 'variable', label: 'Componentă variabilă', short: 'Variabil', hint: 'Partea care depinde de unitățile citite / contorul apartamentului.' },
  { key: 'pipes', label: 'Debranșat: țevi', short: 'Țevi', hint: 'Partea pentru coloanele blocului care trec prin apartamentul debranșat.' },
  { key: 'economic', label: 'Spațiu comercial', short: 'Comercial', hint: 'Consumul spațiului cu altă destinație, pe SET 4.' },
];
