// The ready-made layouts of the custom payment list that the official tab offers as shortcuts.
export interface FormatSummary {
  id: string;
  name: string;
  tag: string;
  description: string;
}

export const FORMAT_COUNT = 15;

export const OFFICIAL_TAB_FORMATS: readonly FormatSummary[] = [
  {
    id: 'casaris',
    name: 'Casaris',
    tag: 'Casaris',
    description: 'Layout-ul clasic Casaris: cotă-parte, consum mc la apă, total lună, abonament, restanță, penalizări, total de plată.',
  },
  {
    id: 'velisa',
    name: 'Ca la Velisa',
    tag: 'Excel',
    description: 'Lista din Excel-ul administratorului: „LISTA DE PLATĂ / LUNA IUL26”, o scară pe pagină, numere 0.00.',
  },
  {
    id: 'formular-clasic',
    name: 'Formular clasic pe coloane',
    tag: 'Repartizare',
    description: 'Ca „Repartizare cheltuieli” din exemple: o coloană pentru fiecare cheltuială, apoi fond și TOTAL.',
  },
  {
    id: 'generic-domusvera',
    name: 'Generic DomusVera',
    tag: 'DomusVera',
    description: 'Designul standard al aplicației și al serverului: o scară pe pagină, „Total plată” lângă apartament.',
  },
];
