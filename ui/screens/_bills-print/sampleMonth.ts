// A small month with five expense columns, two of them metered: the formats list counts each
// layout's columns on it, so the figures shown do not depend on the month being printed.
import type { BillRecord, BillsDataset } from './billsDataset';

const CATEGORIES = ['Apă rece', 'Apă caldă', 'Energie electrică', 'Salubrizare', 'Administrare'];

function sample(apartment: string, staircase: string, scale: number): BillRecord {
  const cats = Object.fromEntries(CATEGORIES.map((c, i) => [c, 10 * (i + 1) * scale]));
  const expenses = Object.values(cats).reduce((s, v) => s + v, 0);
  return {
    id: apartment, apartment_id: apartment, apartment, building: 'A', staircase, owner: 'Proprietar', persons: 2, paperless: false,
    surface: 50, shares: 1, cats, qty: { 'Apă rece': 3 * scale, 'Apă caldă': 2 * scale }, lines: [], expenses, repairFund: 5, rollingFund: 5,
    carried: 10, penalties: 1, totalDue: expenses + 21, monthTotal: expenses + 10, payable: expenses + 21, paid: 0, remaining: expenses + 21, status: 'generated',
  };
}

export const SAMPLE_MONTH: Pick<BillsDataset, 'categories' | 'units' | 'records'> = {
  categories: CATEGORIES,
  units: { 'Apă rece': 'mc', 'Apă caldă': 'mc' },
  records: [sample('1', '1', 1), sample('2', '2', 2)],
};
