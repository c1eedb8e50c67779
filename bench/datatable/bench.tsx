// Measures the data table's first render and one sort for a given number of rows.
// The page exposes window.benchDataTable(rows) → { render, sort } in milliseconds.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { DataTable, StatusPill } from '../../ui/core/toolkit';
import type { Column } from '../../ui/core/toolkit';
import { formatDate, formatMoney } from '../../ui/core/format';

interface Row {
  id: number;
  number: string;
  owner: string;
  staircase: string;
  area: number;
  debt: number | null;
  date: string;
  paid: boolean;
}

const NAMES = ['Popescu Ion', 'Ionescu Maria', 'Țurcanu Ștefan', 'Dumitrescu Ana', 'Stănescu Mihai', 'Radu Elena', 'Georgescu Vlad'];

function makeRows(count: number): Row[] {
  let seed = 11;
  const rnd = () => ((seed = (seed * 1664525 + 1013904223) % 4294967296) / 4294967296);
  return Array.from({ length: count }, (_, i) => ({
    id: i + 1,
    number: String(1 + Math.floor(rnd() * count)) + (rnd() < 0.1 ? 'A' : ''),
    owner: NAMES[Math.floor(rnd() * NAMES.length)],
    staircase: 'ABC'[i % 3],
    area: Math.round(rnd() * 9000) / 100,
    debt: rnd() < 0.1 ? null : Math.round(rnd() * 300000) / 100,
    date: `2026-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`,
    paid: rnd() < 0.5,
  }));
}

const columns: Column<Row>[] = [
  { key: 'number', header: 'Ap.', identity: true, width: 70, sortValue: (r) => r.number, cell: (r) => r.number },
  { key: 'owner', header: 'Proprietar', grow: true, sortValue: (r) => r.owner, cell: (r) => r.owner },
  { key: 'staircase', header: 'Scara', width: 80, priority: 'low', sortValue: (r) => r.staircase, cell: (r) => r.staircase },
  { key: 'area', header: 'Suprafață', numeric: true, sample: '999,99', priority: 'normal', sortValue: (r) => r.area, cell: (r) => formatMoney(r.area) },
  { key: 'debt', header: 'Restanță', numeric: true, descFirst: true, sample: '99.999,99', sortValue: (r) => r.debt, cell: (r) => (r.debt == null ? '—' : formatMoney(r.debt)), footer: 'Total' },
  { key: 'date', header: 'Ultima plată', sample: '31.12.2026', sortValue: (r) => r.date, cell: (r) => formatDate(r.date) },
  { key: 'paid', header: 'Stare', sortValue: (r) => r.paid, cell: (r) => <StatusPill label={r.paid ? 'La zi' : 'Restanță'} tone={r.paid ? 'ok' : 'danger'} /> },
];

async function benchDataTable(count: number, sortKey = 'debt') {
  const rows = makeRows(count);
  const host = document.getElementById('host')!;
  const mount = document.createElement('div');
  host.appendChild(mount);
  const root = createRoot(mount);
  const gc = (window as unknown as { gc?: () => void }).gc;
  // Collect the generated rows' garbage first, so that it is not charged to the table.
  gc?.();

  const t0 = performance.now();
  flushSync(() => root.render(<DataTable rows={rows} columns={columns} rowKey={(r) => r.id} selectable ariaLabel="bench" height={720} />));
  void mount.offsetHeight; // include style and layout
  const render = performance.now() - t0;

  await new Promise((resolve) => setTimeout(resolve, 0));
  gc?.();
  const header = mount.querySelector(`[role="columnheader"][aria-sort] button`) as HTMLButtonElement;
  const target = Array.from(mount.querySelectorAll<HTMLElement>('[role="columnheader"]')).find((h) => h.textContent?.includes(
    columns.find((c) => c.key === sortKey)!.header as string,
  ))?.querySelector('button') ?? header;
  const t1 = performance.now();
  flushSync(() => target.click());
  void mount.offsetHeight;
  const sort = performance.now() - t1;

  root.unmount();
  mount.remove();
  return { render, sort };
}

(window as unknown as { benchDataTable: typeof benchDataTable }).benchDataTable = benchDataTable;
document.title = 'ready';
