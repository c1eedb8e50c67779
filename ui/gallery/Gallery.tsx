// The gallery page: switches for theme, density, contrast and width, then every component.
import { useEffect, useMemo, useState } from 'react';
import type { ReactNode } from 'react';
import { formatDate, formatInteger, formatMoney, foldText } from '../core/format';
import {
  Badge, Button, Card, Checkbox, ConfirmDialog, DataTable, DateField, Dialog, Divider, EmptyState, ErrorState, Field,
  FilterBar, Grid, Hint, Icon, IconButton, InlineError, InlineNote, Input, Kbd, LoadingOverlay, Menu, MoneyField, Page,
  PageHeader, Panel, ResultCount, SearchField, Section, Segmented, Select, Sheet, Skeleton, SkeletonCards, SkeletonForm,
  SkeletonTable, Spinner, StatCard, StatusPill, Switch, Tabs, Toolbar, TONES, toast, useSelection,
} from '../core/toolkit';
import type { Column, Tone } from '../core/toolkit';
import { demoFlats } from './data';
import type { DemoFlat } from './data';

const query = new URLSearchParams(location.search);

function setRootAttr(name: string, value: string | null) {
  if (value === null) document.documentElement.removeAttribute(name);
  else document.documentElement.setAttribute(name, value);
}

function useRootAttr(name: string, initial: string | null): [string | null, (v: string | null) => void] {
  const [value, setValue] = useState(() => document.documentElement.getAttribute(name) ?? initial);
  useEffect(() => setRootAttr(name, value), [name, value]);
  return [value, setValue];
}

const TONE_LABELS: Record<Tone, string> = {
  neutral: 'Ciornă', brand: 'Nou', ok: 'Plătită', warn: 'Parțial', danger: 'Restantă', info: 'În verificare',
};

function flatColumns(): Column<DemoFlat>[] {
  return [
    { key: 'number', header: 'Ap.', width: 64, identity: true, sample: '120A', sortValue: (r) => r.number, cell: (r) => r.number },
    { key: 'owner', header: 'Proprietar', width: 200, minWidth: 150, grow: true, footer: 'Total', sortValue: (r) => r.owner, cell: (r) => r.owner },
    { key: 'staircase', header: 'Scara', width: 72, priority: 'low', sortValue: (r) => r.staircase, cell: (r) => r.staircase },
    { key: 'persons', header: 'Persoane', shortLabel: 'Pers.', width: 90, numeric: true, priority: 'low', sortValue: (r) => r.persons, cell: (r) => String(r.persons) },
    { key: 'area', header: 'Suprafață (m²)', shortLabel: 'm²', width: 120, numeric: true, priority: 'normal', sample: '999,99', sortValue: (r) => r.area, cell: (r) => formatMoney(r.area) },
    { key: 'month', header: 'Întreținere luna', shortLabel: 'Luna', width: 140, numeric: true, descFirst: true, sample: '99.999,99', priority: 'high', sortValue: (r) => r.month, cell: (r) => formatMoney(r.month), footer: formatMoney(demoTotals.month) },
    { key: 'debt', header: 'Restanță', width: 120, numeric: true, descFirst: true, sample: '99.999,99', sortValue: (r) => r.debt, cell: (r) => (r.debt == null ? '—' : formatMoney(r.debt)), cellTone: (r) => (r.debt && r.debt > 0 ? 'danger' : null), footer: formatMoney(demoTotals.debt) },
    { key: 'lastPayment', header: 'Ultima plată', shortLabel: 'Plată', width: 120, descFirst: true, sample: '31.12.2026', priority: 'normal', sortValue: (r) => r.lastPayment, cell: (r) => formatDate(r.lastPayment ?? '') },
    { key: 'status', header: 'Stare', width: 130, minWidth: 124, priority: 'high', sortValue: (r) => r.status.label, cell: (r) => <StatusPill label={r.status.label} tone={r.status.tone} /> },
  ];
}

const allFlats = demoFlats(186);
const demoTotals = {
  month: allFlats.reduce((s, r) => s + r.month, 0),
  debt: allFlats.reduce((s, r) => s + (r.debt ?? 0), 0),
};

function Swatch({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 10, minWidth: 0 }}>
      <span className="dv-hint" style={{ fontWeight: 600 }}>{title}</span>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8, alignItems: 'center' }}>{children}</div>
    </div>
  );
}

export function Gallery() {
  const [theme, setTheme] = useRootAttr('data-theme', 'light');
  const [density, setDensity] = useRootAttr('data-density', 'comfortable');
  const [contrast, setContrast] = useRootAttr('data-contrast', null);
  const [width, setWidth] = useState<'wide' | 'narrow'>(query.get('width') === 'narrow' ? 'narrow' : 'wide');
  const open = query.get('open');

  const [search, setSearch] = useState('');
  const [staircase, setStaircase] = useState('');
  const [view, setView] = useState<'toate' | 'restante'>('toate');
  const [tab, setTab] = useState<'general' | 'persoane' | 'contoare'>('general');
  const [amount, setAmount] = useState<number | null>(1250.5);
  const [date, setDate] = useState('2026-03-05');
  const [notify, setNotify] = useState(true);
  const [paperless, setPaperless] = useState(false);
  const [agree, setAgree] = useState(true);
  const [busy, setBusy] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(open === 'dialog');
  const [confirmOpen, setConfirmOpen] = useState(open === 'confirm');
  const [sheetOpen, setSheetOpen] = useState(open === 'sheet');
  const [activeFlat, setActiveFlat] = useState<number | null>(7);
  const selection = useSelection();

  const columns = useMemo(flatColumns, []);
  const rows = useMemo(() => {
    const q = foldText(search);
    return allFlats.filter((r) =>
      (!q || foldText(`${r.number} ${r.owner}`).includes(q)) &&
      (!staircase || r.staircase === staircase) &&
      (view === 'toate' || (r.debt ?? 0) > 0));
  }, [search, staircase, view]);
  const activeFilters = (search ? 1 : 0) + (staircase ? 1 : 0) + (view !== 'toate' ? 1 : 0);

  useEffect(() => {
    if (query.get('toasts') !== '1') return;
    toast.ok('Chitanța a fost emisă', 'Chitanța nr. 1043 pentru Ap. 12, 450,00 lei.');
    toast.error(new Error('Serverul nu răspunde (127.0.0.1:8787). Încearcă din nou.'));
    toast.show({ title: 'Lista de plată a fost generată', description: 'Martie 2026 · 186 de apartamente', tone: 'info', action: { label: 'Deschide', handler: () => undefined }, duration: 600000 });
  }, []);

  const frameStyle = width === 'narrow' ? { maxWidth: 700, margin: '0 auto', borderLeft: '1px dashed var(--border-strong)', borderRight: '1px dashed var(--border-strong)' } : undefined;

  return (
    <div style={{ minHeight: '100vh' }}>
      <div style={{ position: 'sticky', top: 0, zIndex: 20, background: 'var(--surface)', borderBottom: '1px solid var(--border)', padding: '10px 24px', display: 'flex', gap: 12, flexWrap: 'wrap', alignItems: 'center' }}>
        <strong style={{ marginRight: 'auto', display: 'flex', alignItems: 'center', gap: 8 }}>
          <span style={{ width: 24, height: 24, borderRadius: 6, background: 'var(--brand)', color: 'var(--text-on-brand)', display: 'inline-flex', alignItems: 'center', justifyContent: 'center' }}>
            <Icon name="building" size={14} />
          </span>
          Galeria componentelor
        </strong>
        <Segmented ariaLabel="Temă" value={theme === 'dark' ? 'dark' : 'light'} onChange={setTheme}
          options={[{ value: 'light', label: 'Luminos' }, { value: 'dark', label: 'Întunecat' }]} />
        <Segmented ariaLabel="Densitate" value={density === 'compact' ? 'compact' : 'comfortable'} onChange={setDensity}
          options={[{ value: 'comfortable', label: 'Confortabil' }, { value: 'compact', label: 'Compact' }]} />
        <Segmented ariaLabel="Lățime" value={width} onChange={setWidth}
          options={[{ value: 'wide', label: 'Lat' }, { value: 'narrow', label: 'Îngust' }]} />
        <Switch label="Contrast ridicat" checked={contrast === 'high'} onChange={(on) => setContrast(on ? 'high' : null)} />
      </div>

      <div style={frameStyle}>
        <Page>
          <PageHeader
            title="Apartamente"
            subtitle="Bloc M4, Str. Observatorului 12 · Martie 2026"
            actions={
              <>
                <Menu items={[
                  { label: 'Exportă CSV', icon: <Icon name="download" />, onSelect: () => toast.ok('Export pornit') },
                  { label: 'Tipărește lista', icon: <Icon name="print" />, shortcut: 'Ctrl+P', onSelect: () => undefined },
                  { label: 'Trimite notificări', icon: <Icon name="mail" />, disabled: true, onSelect: () => undefined },
                  { separator: true },
                  { label: 'Șterge selecția', icon: <Icon name="trash" />, danger: true, onSelect: () => setConfirmOpen(true) },
                ]} />
                <Button variant="primary" icon={<Icon name="plus" />} onClick={() => setDialogOpen(true)}>Adaugă apartament</Button>
              </>
            }
          />

          <Grid min={220}>
            <StatCard label="Sold casierie" value={formatMoney(18432.75)} unit="lei" delta={{ label: '+2.140,00 lei', tone: 'ok' }} hint="față de luna trecută" />
            <StatCard label="Restanțe totale" value={formatMoney(demoTotals.debt)} unit="lei" delta={{ label: '37 de apartamente', tone: 'danger' }} />
            <StatCard label="Încasat în martie" value="82%" delta={{ label: '−4 pp', tone: 'warn' }} hint="din total de plată" />
            <StatCard label="Citiri de contoare" value="" loading />
          </Grid>

          <FilterBar activeCount={activeFilters} onReset={() => { setSearch(''); setStaircase(''); setView('toate'); }}
            end={<ResultCount shown={rows.length} total={allFlats.length} noun="apartamente" />}>
            <SearchField value={search} onChange={setSearch} placeholder="Caută apartament sau proprietar…" shortcutHint="/" width={width === 'narrow' ? '100%' : 320} />
            <Select value={staircase} onChange={setStaircase} placeholder="Toate scările" width={160}
              options={[{ value: 'A', label: 'Scara A' }, { value: 'B', label: 'Scara B' }, { value: 'C', label: 'Scara C' }]} />
            <Segmented value={view} onChange={setView} options={[{ value: 'toate', label: 'Toate' }, { value: 'restante', label: 'Cu restanțe' }]} />
          </FilterBar>

          <DataTable
            ariaLabel="Apartamente"
            rows={rows}
            columns={columns}
            rowKey={(r) => r.id}
            selectable
            selected={selection.selected}
            onSelectionChange={selection.setSelected}
            activeRowKey={activeFlat}
            onRowClick={(r) => setActiveFlat(r.id)}
            onRowOpen={() => setSheetOpen(true)}
            defaultSort={{ key: 'number', dir: 'asc' }}
            secondaryRow={width === 'narrow'}
            height={420}
          />
          {selection.count > 0 && <Hint>{formatInteger(selection.count)} selectate</Hint>}

          <div style={{ display: 'grid', gridTemplateColumns: width === 'narrow' ? '1fr' : 'minmax(0, 1.2fr) minmax(0, 1fr)', gap: 20 }}>
            <Panel title="Date apartament" subtitle="Câmpuri de formular" footer={<><Button>Renunță</Button><Button variant="primary" loading={busy} onClick={() => { setBusy(true); setTimeout(() => setBusy(false), 1500); }}>Salvează</Button></>}>
              <div style={{ display: 'flex', flexDirection: 'column', gap: 16 }}>
                <Tabs value={tab} onChange={setTab} tabs={[{ value: 'general', label: 'General' }, { value: 'persoane', label: 'Persoane', count: 3 }, { value: 'contoare', label: 'Contoare', count: 2 }]} />
                <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(200px, 1fr))', gap: 16 }}>
                  <Field label="Număr apartament" required hint="Așa cum apare pe ușă.">
                    <Input defaultValue="12" />
                  </Field>
                  <Field label="Scara">
                    <Select value="B" onChange={() => undefined} options={[{ value: 'A', label: 'Scara A' }, { value: 'B', label: 'Scara B' }, { value: 'C', label: 'Scara C (închisă)', disabled: true }]} />
                  </Field>
                  <Field label="Sold inițial" hint="Suma datorată la preluare.">
                    <MoneyField value={amount} onChange={setAmount} />
                  </Field>
                  <Field label="Data preluării">
                    <DateField value={date} onChange={setDate} max="2026-12-31" />
                  </Field>
                  <Field label="Suprafață utilă" error="Suprafața trebuie să fie mai mare decât 0.">
                    <Input defaultValue="0" numeric suffix="m²" />
                  </Field>
                  <Field label="Cotă indiviză">
                    <Input defaultValue="1,245" numeric suffix="%" />
                  </Field>
                </div>
                <Divider />
                <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
                  <Switch label="Trimite notificări prin e-mail" checked={notify} onChange={setNotify} />
                  <Switch label="Fără hârtie (doar avizier online)" checked={paperless} onChange={setPaperless} />
                  <Checkbox label="Proprietarul locuiește în apartament" checked={agree} onChange={setAgree} />
                  <Checkbox label="Unele persoane selectate" checked={false} indeterminate onChange={() => undefined} />
                </div>
              </div>
            </Panel>

            <div style={{ display: 'flex', flexDirection: 'column', gap: 20, minWidth: 0 }}>
              <Panel title="Butoane">
                <div style={{ display: 'flex', flexDirection: 'column', gap: 16 }}>
                  <Swatch title="Variante">
                    <Button variant="primary">Încasează plată</Button>
                    <Button>Descarcă PDF</Button>
                    <Button variant="ghost">Anulează</Button>
                    <Button variant="danger" icon={<Icon name="trash" />}>Șterge</Button>
                  </Swatch>
                  <Swatch title="Mărimi și stări">
                    <Button size="sm" variant="primary">Mic</Button>
                    <Button size="md">Mediu</Button>
                    <Button size="lg">Mare</Button>
                    <Button loading variant="primary">Se salvează</Button>
                    <Button disabled>Indisponibil</Button>
                  </Swatch>
                  <Swatch title="Butoane cu pictogramă">
                    <IconButton label="Editează" icon={<Icon name="edit" />} />
                    <IconButton label="Descarcă" icon={<Icon name="download" />} variant="secondary" />
                    <IconButton label="Setări" icon={<Icon name="settings" />} />
                    <IconButton label="Mai multe" icon={<Icon name="more" />} />
                    <Hint>Scurtătură: <Kbd>Ctrl</Kbd> <Kbd>K</Kbd></Hint>
                  </Swatch>
                </div>
              </Panel>
              <Panel title="Tonuri">
                <div style={{ display: 'flex', flexDirection: 'column', gap: 16 }}>
                  <Swatch title="StatusPill">
                    {TONES.map((t) => <StatusPill key={t} label={TONE_LABELS[t]} tone={t} />)}
                  </Swatch>
                  <Swatch title="Badge">
                    {TONES.map((t) => <Badge key={t} tone={t}>{t.toUpperCase()}</Badge>)}
                  </Swatch>
                </div>
              </Panel>
              <Panel title="Casete">
                <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
                  <InlineNote title="Luna este deschisă">Poți modifica facturile până la generarea listelor de plată.</InlineNote>
                  <InlineNote tone="warn">Diferența de repartizare este 12,40 lei.</InlineNote>
                  <InlineError error={new Error('Suma depășește restanța apartamentului.')} />
                </div>
              </Panel>
            </div>
          </div>

          <Section title="Stări ale listelor">
            <div style={{ display: 'grid', gridTemplateColumns: width === 'narrow' ? '1fr' : 'repeat(3, minmax(0, 1fr))', gap: 16 }}>
              <Card padding="none"><EmptyState title="Niciun rând." description="Nu există facturi pentru luna aleasă." actions={<Button variant="primary" icon={<Icon name="plus" />}>Adaugă factură</Button>} /></Card>
              <Card padding="none"><ErrorState error={new Error('Serverul nu răspunde (127.0.0.1:8787). Încearcă din nou.')} onRetry={() => toast.info('Se reîncarcă…')} /></Card>
              <Card padding="none">
                <div className="dv-overlay-host" style={{ height: '100%', minHeight: 220, padding: 20, display: 'flex', flexDirection: 'column', gap: 12 }}>
                  <Skeleton width="50%" height={14} />
                  <Skeleton height={10} />
                  <Skeleton width="80%" height={10} />
                  <Skeleton width="65%" height={10} />
                  <LoadingOverlay />
                </div>
              </Card>
            </div>
          </Section>

          <Section title="Schelete de încărcare">
            <SkeletonCards count={4} min={220} />
            <div style={{ display: 'grid', gridTemplateColumns: width === 'narrow' ? '1fr' : 'minmax(0, 2fr) minmax(0, 1fr)', gap: 16 }}>
              <SkeletonTable columns={5} rows={6} />
              <Card><SkeletonForm fields={3} /></Card>
            </div>
            <DataTable ariaLabel="Se încarcă" rows={[]} columns={columns.slice(0, 6)} rowKey={(r) => r.id} loading height={260} />
          </Section>

          <Section title="Suprapuneri">
            <Toolbar>
              <Button onClick={() => setDialogOpen(true)}>Deschide dialog</Button>
              <Button variant="danger" onClick={() => setConfirmOpen(true)}>Confirmare</Button>
              <Button onClick={() => setSheetOpen(true)}>Panou lateral</Button>
              <Button onClick={() => toast.ok('Salvat', 'Modificările au fost salvate.')}>Toast reușită</Button>
              <Button onClick={() => toast.error(new Error('Nu ai conexiune la internet.'))}>Toast eroare</Button>
              <Button onClick={() => toast.warn('Atenție', 'Luna este închisă.')}>Toast avertizare</Button>
              <Spinner label="Se încarcă…" />
            </Toolbar>
          </Section>
        </Page>
      </div>

      <Dialog open={dialogOpen} onClose={() => setDialogOpen(false)} title="Adaugă apartament" subtitle="Scara B · Bloc M4"
        onSubmit={() => { setDialogOpen(false); toast.ok('Apartament adăugat'); }}
        footer={<><Button onClick={() => setDialogOpen(false)}>Renunță</Button><Button variant="primary" type="submit">Salvează</Button></>}>
        <div style={{ display: 'grid', gap: 14 }}>
          <Field label="Număr" required><Input defaultValue="" placeholder="ex. 12A" /></Field>
          <Field label="Proprietar"><Input defaultValue="" placeholder="Nume și prenume" /></Field>
          <Field label="Sold inițial"><MoneyField value={null} onChange={() => undefined} /></Field>
        </div>
      </Dialog>

      <ConfirmDialog open={confirmOpen} tone="danger" title="Ștergi 3 apartamente?"
        message="Apartamentele și istoricul lor de plăți vor fi șterse definitiv. Acțiunea nu poate fi anulată."
        confirmLabel="Șterge" onConfirm={() => setConfirmOpen(false)} onClose={() => setConfirmOpen(false)} />

      <Sheet open={sheetOpen} onClose={() => setSheetOpen(false)} title="Ap. 8 · Scara B" subtitle="Proprietar: Ioana Stănescu"
        actions={<Menu label="Acțiuni" align="end" items={[{ label: 'Editează', icon: <Icon name="edit" />, onSelect: () => undefined }, { label: 'Șterge', icon: <Icon name="trash" />, danger: true, onSelect: () => undefined }]} />}
        footer={<Button variant="primary" icon={<Icon name="wallet" />}>Încasează plată</Button>}>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 16 }}>
          <Grid min={130}>
            <StatCard label="Restanță" value="1.284,60" unit="lei" delta={{ label: '2 luni', tone: 'danger' }} />
            <StatCard label="Luna curentă" value="356,20" unit="lei" />
          </Grid>
          <InlineNote>Ultima plată: 12.02.2026, 450,00 lei, chitanța nr. 1017.</InlineNote>
          <Field label="Observații"><textarea className="dv-input" style={{ height: 96, padding: 10, resize: 'vertical', width: '100%' }} defaultValue="Contor apă rece înlocuit în februarie." /></Field>
        </div>
      </Sheet>
    </div>
  );
}
