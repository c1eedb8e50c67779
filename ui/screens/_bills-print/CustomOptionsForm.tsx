// The controls of the custom payment list: ready-made formats, templates, paper, text, columns, rows,
// header and footer, watermark and signatures. Every change is handed up at once.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { parseAmount } from '../../core/format';
import { Button, Checkbox, Field, Hint, Input, Segmented, Select } from '../../core/toolkit';
import type { AssociationHeader, BillsDataset } from './billsDataset';
import { columnCatalogue, headerText, type BillsPdfOptions, type SignRole } from './billsPdf.options';
import type { Signatures } from './customPdf.storage';
import { PDF_FORMATS, formatLine, isFormatActive, type PdfFormat } from './formats';
import { SAMPLE_MONTH } from './sampleMonth';

export interface CustomOptionsFormProps {
  dataset: BillsDataset;
  header: AssociationHeader;
  hasLogo: boolean;
  options: BillsPdfOptions;
  onChange: (patch: Partial<BillsPdfOptions>) => void;
  onFormat: (format: PdfFormat) => void;
  templates: string[];
  onLoadTemplate: (name: string) => void;
  onSaveTemplate: (name: string) => void;
  onDeleteTemplate: (name: string) => void;
  signatures: Signatures;
  onSignatureFile: (role: SignRole, file: File) => void;
  onSignatureRemove: (role: SignRole) => void;
  onReset: () => void;
}

const FONT_CHOICES = [
  { value: 'inter', label: 'Inter (fără serife)' },
  { value: 'serif', label: 'Noto Serif (cu serife)' },
  { value: 'mono', label: 'DejaVu Sans Mono (cifre egale)' },
];

const SIZE_PRESETS = [
  { value: '7', label: 'Mic' },
  { value: '8.5', label: 'Normal' },
  { value: '10.5', label: 'Mare' },
];

const ROLE_TEXT: Record<SignRole, { toggle: string; key: 'signAdministrator' | 'signPresident' | 'signCensor'; name: string }> = {
  administrator: { toggle: 'Semnătură administrator', key: 'signAdministrator', name: 'administrator' },
  president: { toggle: 'Semnătură președinte', key: 'signPresident', name: 'președinte' },
  censor: { toggle: 'Semnătură cenzor', key: 'signCensor', name: 'cenzor' },
};

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="bp-section" aria-label={title}>
      <h3 className="bp-section__title">{title}</h3>
      {children}
    </section>
  );
}

/**
 * A number typed with a decimal comma or point. A value that is not a number, or lies outside the
 * bounds, stays in the field with a message under it and changes nothing.
 */
function NumberField({ label, value, min, max, unit, onChange }: { label: string; value: number; min: number; max: number; unit?: string; onChange: (v: number) => void }) {
  const [text, setText] = useState(String(value).replace('.', ','));
  const [error, setError] = useState<string | null>(null);
  const last = useRef(value);
  useEffect(() => {
    if (value !== last.current) {
      last.current = value;
      setText(String(value).replace('.', ','));
      setError(null);
    }
  }, [value]);
  const bounds = `Scrie un număr între ${String(min).replace('.', ',')} și ${String(max).replace('.', ',')}.`;
  return (
    <Field label={label} error={error ?? undefined}>
      <Input
        numeric
        inputMode="decimal"
        value={text}
        suffix={unit}
        width={110}
        onChange={(e) => {
          const typed = e.target.value;
          setText(typed);
          const n = parseAmount(typed);
          if (n === null || n < min || n > max) {
            setError(bounds);
            return;
          }
          setError(null);
          last.current = n;
          onChange(n);
        }}
      />
    </Field>
  );
}

function FormatSketch({ format }: { format: PdfFormat }) {
  const o = useMemo(() => format.settings(SAMPLE_MONTH), [format]);
  const portrait = o.orientation === 'portrait';
  const bars = Math.min(8, Math.max(2, (o.columns?.length ?? 11) - 2));
  return (
    <span className={`bp-sketch${portrait ? ' is-portrait' : ''}${o.noFills ? ' is-plain' : ''}`} aria-hidden="true">
      <span className="bp-sketch__head" />
      {Array.from({ length: 4 }, (_, i) => (
        <span key={i} className="bp-sketch__row" style={{ gridTemplateColumns: `repeat(${bars}, 1fr)` }}>
          {Array.from({ length: bars }, (__, k) => <span key={k} />)}
        </span>
      ))}
    </span>
  );
}

export function CustomOptionsForm(props: CustomOptionsFormProps) {
  const { dataset, header, hasLogo, options: o, onChange } = props;
  const [templatePick, setTemplatePick] = useState('');
  const [templateName, setTemplateName] = useState('');
  const catalogue = useMemo(() => columnCatalogue(dataset), [dataset]);
  const formatLines = useMemo(() => new Map(PDF_FORMATS.map((f) => [f.id, formatLine(f, SAMPLE_MONTH)])), []);
  const chosen = o.columns.map((k) => catalogue.find((c) => c.key === k)).filter((c): c is NonNullable<typeof c> => Boolean(c));
  const others = catalogue.filter((c) => !o.columns.includes(c.key));
  const grouped = o.groupBy !== 'none';
  const typedName = templateName.trim();

  const move = (index: number, by: -1 | 1) => {
    const keys = chosen.map((c) => c.key);
    const target = index + by;
    if (target < 0 || target >= keys.length) return;
    [keys[index], keys[target]] = [keys[target], keys[index]];
    onChange({ columns: keys });
  };
  const toggleColumn = (key: string, on: boolean) =>
    onChange({ columns: on ? [...chosen.map((c) => c.key), key] : chosen.map((c) => c.key).filter((k) => k !== key) });

  return (
    <div className="bp-controls bp-controls--custom">
      <Section title="Formate gata făcute">
        <ul className="bp-formats__list">
          {PDF_FORMATS.map((f) => {
            const active = isFormatActive(f, o, dataset);
            return (
              <li key={f.id}>
                <button type="button" className={`bp-format bp-format--wide${active ? ' is-on' : ''}`} onClick={() => props.onFormat(f)} aria-pressed={active}>
                  <FormatSketch format={f} />
                  <span className="bp-format__body">
                    <span className="bp-choice__head">
                      <strong>{f.name}</strong>
                      {active && <span className="bp-format__active">activ</span>}
                    </span>
                    <span className="bp-choice__text">{f.description}</span>
                    <span className="bp-choice__tag">{formatLines.get(f.id)}</span>
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
        <Hint>Alege un format și previzualizarea se schimbă pe loc. Apoi poți ajusta orice mai jos și salva varianta ta la „Șabloanele mele”.</Hint>
      </Section>

      <Section title="Șabloanele mele">
        <Field label="Încarcă un șablon">
          <Select
            value={templatePick}
            placeholder={props.templates.length ? '— alege un șablon —' : '— niciun șablon salvat —'}
            disabled={props.templates.length === 0}
            options={props.templates.map((t) => ({ value: t, label: t }))}
            onChange={(v) => {
              setTemplatePick('');
              if (v) props.onLoadTemplate(v);
            }}
          />
        </Field>
        <Field label="Salvează setul curent sub un nume">
          <div className="bp-inline">
            <Input value={templateName} placeholder="ex.: Lista avizier" maxLength={80} onChange={(e) => setTemplateName(e.target.value)} />
            <Button disabled={typedName === ''} onClick={() => props.onSaveTemplate(templateName)}>Salvează</Button>
          </div>
        </Field>
        {typedName !== '' && props.templates.includes(typedName) && (
          <Button variant="ghost" size="sm" onClick={() => props.onDeleteTemplate(typedName)}>Șterge șablonul „{typedName}”</Button>
        )}
        <Hint>Salvează opțiunile curente (coloane, font, semnături) sub un nume și reîncarcă-le când ai nevoie de aceeași listă.</Hint>
      </Section>

      <Section title="Hârtie">
        <div className="bp-row">
          <Field label="Format">
            <Segmented ariaLabel="Format" value={o.paper} onChange={(v) => onChange({ paper: v })} options={[{ value: 'a4', label: 'A4' }, { value: 'a3', label: 'A3' }]} />
          </Field>
          <Field label="Orientare">
            <Segmented ariaLabel="Orientare" value={o.orientation} onChange={(v) => onChange({ orientation: v })} options={[{ value: 'portrait', label: 'Portret' }, { value: 'landscape', label: 'Peisaj' }]} />
          </Field>
          <NumberField label="Margini (mm)" value={o.margin} min={5} max={40} onChange={(v) => onChange({ margin: v })} />
        </div>
      </Section>

      <Section title="Text">
        <Field label="Font">
          <Select value={o.font} options={FONT_CHOICES} onChange={(v) => onChange({ font: v as BillsPdfOptions['font'] })} />
        </Field>
        <div className="bp-row">
          <Field label="Mărime text">
            <Segmented
              ariaLabel="Mărime text"
              value={SIZE_PRESETS.some((p) => Number(p.value) === o.fontSize) ? String(o.fontSize) : ''}
              onChange={(v) => onChange({ fontSize: Number(v) })}
              options={SIZE_PRESETS}
            />
          </Field>
          <NumberField label="Mărime (pt)" value={o.fontSize} min={5} max={16} unit="pt" onChange={(v) => onChange({ fontSize: Math.round(v * 2) / 2 })} />
        </div>
        <Field label="Culoare de accent" hint="Portocaliul asociației e implicit; alege altă culoare ca să se potrivească cu antetul tău.">
          <label className="bp-inline bp-colour">
            <input type="color" aria-label="Culoare de accent" value={`#${/^[0-9a-fA-F]{6}$/.test(o.accent) ? o.accent : 'F5821F'}`} onChange={(e) => onChange({ accent: e.target.value.replace('#', '').toUpperCase() })} />
            <span>#{o.accent}</span>
          </label>
        </Field>
        <Checkbox label="Titlu și nume bold" checked={o.boldTitle} onChange={(v) => onChange({ boldTitle: v })} />
        <Checkbox label="Antet bold" checked={o.boldHeader} onChange={(v) => onChange({ boldHeader: v })} />
        <Checkbox label="Totaluri bold" checked={o.boldTotals} onChange={(v) => onChange({ boldTotals: v })} />
        <div className="bp-row">
          <Field label="Format numere">
            <Segmented ariaLabel="Format numere" value={o.numberFormat} onChange={(v) => onChange({ numberFormat: v })} options={[{ value: 'ro', label: '1.234,56' }, { value: 'en', label: '1,234.56' }, { value: 'plain', label: '1234.56' }]} />
          </Field>
          <Field label="Zecimale">
            <Segmented ariaLabel="Zecimale" value={String(o.decimals)} onChange={(v) => onChange({ decimals: v === '0' ? 0 : 2 })} options={[{ value: '2', label: '2' }, { value: '0', label: 'Fără' }]} />
          </Field>
        </div>
        <Checkbox label="Zero apare ca liniuță (–)" checked={o.zeroAsDash} onChange={(v) => onChange({ zeroAsDash: v })} />
      </Section>

      <Section title="Coloane">
        <Field label="Antete">
          <Segmented ariaLabel="Antete" value={o.headerStyle} onChange={(v) => onChange({ headerStyle: v })} options={[{ value: 'full', label: 'Complete' }, { value: 'short', label: 'Abreviate' }]} />
        </Field>
        <Checkbox label="Ascunde coloanele fără nicio sumă" checked={o.hideEmptyColumns} onChange={(v) => onChange({ hideEmptyColumns: v })} />
        <ul className="bp-columns">
          {chosen.map((c, i) => (
            <li key={c.key} className="bp-column is-on">
              <Checkbox aria-label={`Include coloana ${c.full}`} checked onChange={() => toggleColumn(c.key, false)} />
              <Input
                aria-label={`Denumirea coloanei ${c.full}`}
                value={o.labels[c.key] ?? ''}
                placeholder={headerText(c, { ...o, labels: {} })}
                maxLength={80}
                onChange={(e) => onChange({ labels: { ...o.labels, [c.key]: e.target.value } })}
              />
              <Button size="sm" variant="ghost" aria-label="Mută mai sus" title="Mută mai sus" disabled={i === 0} onClick={() => move(i, -1)}>↑</Button>
              <Button size="sm" variant="ghost" aria-label="Mută mai jos" title="Mută mai jos" disabled={i === chosen.length - 1} onClick={() => move(i, 1)}>↓</Button>
            </li>
          ))}
          {others.map((c) => (
            <li key={c.key} className="bp-column">
              <Checkbox aria-label={`Include coloana ${c.full}`} label={c.full} checked={false} onChange={() => toggleColumn(c.key, true)} />
            </li>
          ))}
        </ul>
        <Hint>Scrie în câmp o denumire proprie pentru antet; lăsat gol, rămâne cea implicită.</Hint>
      </Section>

      <Section title="Rânduri">
        <Field label="Grupează">
          <Segmented ariaLabel="Grupează" value={o.groupBy} onChange={(v) => onChange({ groupBy: v })} options={[{ value: 'none', label: 'Fără grupare' }, { value: 'staircase', label: 'Pe scări' }, { value: 'building', label: 'Pe blocuri' }]} />
        </Field>
        {grouped && (
          <>
            <Checkbox label="Pagină nouă pentru fiecare grup" checked={o.pageBreakPerGroup} onChange={(v) => onChange({ pageBreakPerGroup: v })} />
            {o.pageBreakPerGroup && <Checkbox label="Antet complet pe fiecare pagină de grup" checked={o.groupPageHeader} onChange={(v) => onChange({ groupPageHeader: v })} />}
            <Checkbox label="Subtotal la fiecare grup" checked={o.groupSubtotals} onChange={(v) => onChange({ groupSubtotals: v })} />
          </>
        )}
        <Field label="Ordine">
          <Select
            value={o.sort}
            onChange={(v) => onChange({ sort: v as BillsPdfOptions['sort'] })}
            options={[
              { value: 'apartment', label: 'După număr apartament' },
              { value: 'owner', label: 'După proprietar' },
              { value: 'total', label: 'După total de plată' },
              { value: 'remaining', label: 'După rest de plată' },
            ]}
          />
        </Field>
        <Checkbox label="Descrescător" checked={o.sortDesc} onChange={(v) => onChange({ sortDesc: v })} />
        <Field label="Linii">
          <Segmented ariaLabel="Linii" value={o.grid} onChange={(v) => onChange({ grid: v })} options={[{ value: 'none', label: 'Fără linii' }, { value: 'rows', label: 'Linii între rânduri' }, { value: 'all', label: 'Grilă completă' }]} />
        </Field>
        <Checkbox label="Rânduri alternate (umbrire)" checked={o.zebra} onChange={(v) => onChange({ zebra: v })} />
        <Checkbox label="Fără fundaluri colorate (alb-negru)" checked={o.noFills} onChange={(v) => onChange({ noFills: v })} />
        <Checkbox label="Rând de total general" checked={o.totalsRow} onChange={(v) => onChange({ totalsRow: v })} />
        <Checkbox label="Ascunde apartamentele cu total zero" checked={o.hideZero} onChange={(v) => onChange({ hideZero: v })} />
        <Checkbox label="Doar apartamentele cu rest de plată" checked={o.onlyDebt} onChange={(v) => onChange({ onlyDebt: v })} />
      </Section>

      <Section title="Antet și subsol">
        <Field label="Titlu">
          <Input value={o.title} placeholder="Listă de plată" maxLength={120} onChange={(e) => onChange({ title: e.target.value })} />
        </Field>
        <Field label="Subtitlu">
          <Input value={o.subtitle} placeholder="ex.: Termen de plată — 25 ale lunii" maxLength={200} onChange={(e) => onChange({ subtitle: e.target.value })} />
        </Field>
        <Checkbox label="Datele asociației în antet" checked={o.showAssociation} onChange={(v) => onChange({ showAssociation: v })} />
        {o.showAssociation && (
          <div className="bp-indent">
            <Checkbox label={`CIF${header.cif ? '' : ' (nu e completat)'}`} checked={o.showCif} onChange={(v) => onChange({ showCif: v })} />
            <Checkbox label="Adresa" checked={o.showAddress} onChange={(v) => onChange({ showAddress: v })} />
            <Checkbox label={`IBAN și bancă${header.iban ? '' : ' (nu e completat)'}`} checked={o.showBank} onChange={(v) => onChange({ showBank: v })} />
          </div>
        )}
        <Checkbox
          label={hasLogo ? 'Sigla asociației' : 'Sigla asociației (nu ai încărcat una)'}
          disabled={!hasLogo}
          checked={hasLogo && o.showLogo}
          onChange={(v) => onChange({ showLogo: v })}
        />
        <Field label="Titlul">
          <Segmented ariaLabel="Titlul" value={o.headerLayout} onChange={(v) => onChange({ headerLayout: v })} options={[{ value: 'standard', label: 'La dreapta' }, { value: 'centered', label: 'La mijloc' }]} />
        </Field>
        <Checkbox label="Data afișării și scadența" checked={o.showDates} onChange={(v) => onChange({ showDates: v })} />
        <Checkbox label="Antet scurt pe paginile următoare" checked={o.repeatTitle} onChange={(v) => onChange({ repeatTitle: v })} />
        <Field label="Text în subsol">
          <Input value={o.footerText} placeholder="ex.: Program casierie: luni–vineri 9–17" maxLength={200} onChange={(e) => onChange({ footerText: e.target.value })} />
        </Field>
        <Field label="Notă sub tabel">
          <Input value={o.note} placeholder="ex.: Plata se poate face și prin transfer bancar." maxLength={1000} onChange={(e) => onChange({ note: e.target.value })} />
        </Field>
        <Checkbox label="Numerotarea paginilor" checked={o.pageNumbers} onChange={(v) => onChange({ pageNumbers: v })} />
        <Checkbox label="Data și ora generării" checked={o.showGenerated} onChange={(v) => onChange({ showGenerated: v })} />
      </Section>

      <Section title="Filigran și semnături">
        <Checkbox label="Filigran pe varianta „de verificat”" checked={o.watermark} onChange={(v) => onChange({ watermark: v })} />
        {o.watermark && (
          <Field label="Text filigran">
            <Input value={o.watermarkText} placeholder="DE VERIFICAT" maxLength={60} onChange={(e) => onChange({ watermarkText: e.target.value })} />
          </Field>
        )}
        {(['administrator', 'president', 'censor'] as const).map((role) => {
          const t = ROLE_TEXT[role];
          const image = props.signatures[role];
          return (
            <div key={role} className="bp-sign">
              <Checkbox label={t.toggle} checked={o[t.key]} onChange={(v) => onChange({ [t.key]: v })} />
              {o[t.key] && (
                <div className="bp-indent">
                  <div className="bp-sign__image">
                    {image ? <img src={image} alt={`Semnătura ${t.name}`} /> : <span className="bp-note">nicio semnătură încărcată</span>}
                  </div>
                  <div className="bp-inline">
                    <label className="bp-upload">
                      <input
                        type="file"
                        accept="image/png,image/jpeg"
                        onChange={(e) => {
                          const file = e.target.files?.[0];
                          e.target.value = '';
                          if (file) props.onSignatureFile(role, file);
                        }}
                      />
                      <span>Încarcă semnătura</span>
                    </label>
                    <Button size="sm" variant="ghost" disabled={!image} onClick={() => props.onSignatureRemove(role)}>Șterge</Button>
                  </div>
                  <Hint>Semnătura scanată (PNG/JPG), reținută pe acest calculator și aplicată pe documentele generate.</Hint>
                  <Input
                    aria-label={`Nume ${t.name}`}
                    value={o.signers[role]?.name ?? ''}
                    placeholder="Nume tipărit sub linie (opțional)"
                    maxLength={120}
                    onChange={(e) => onChange({ signers: { ...o.signers, [role]: { ...o.signers[role], name: e.target.value } } })}
                  />
                </div>
              )}
            </div>
          );
        })}
        <Checkbox label="Proces-verbal de afișare la final" checked={o.postingRecord} onChange={(v) => onChange({ postingRecord: v })} />
      </Section>

      <div className="bp-section">
        <Button variant="ghost" onClick={props.onReset}>Resetează la implicit</Button>
        <Hint>Opțiunile se rețin pentru această asociație, pe acest calculator.</Hint>
      </div>
    </div>
  );
}
