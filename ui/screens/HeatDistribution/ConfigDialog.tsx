// The four-step configuration dialog: method, building, apartments, checks. Nothing is stored
// before the final save; a refused save keeps everything typed and shows the reason inside.
import { useEffect, useMemo, useState } from 'react';
import { countWithDe, parseAmount } from '../../core/format';
import { openExternal } from '../../core/host';
import { Badge, Button, Dialog, Field, Input, Select, Switch, toast } from '../../core/toolkit';
import { ApartmentsGrid } from './ApartmentsGrid';
import { HeatPreview, useLivePreview } from './HeatPreview';
import {
  BADGE_TONE, CARD_DISCLAIMER, LEGAL_DOCUMENT_URLS, legalRef, methodInfo, type MethodInfo,
} from './heatCatalogue';
import { saveConfig } from './heatDistribution.data';
import {
  DEFAULT_SETTINGS, LEGACY_ENGINE_MESSAGE, SEVERITY_LABEL, amountOf, applyMethodToLines, checkText, checksFooter,
  configBody, configChecks, filterError, nameAfterMethod, newLines, offeredMethods, previewBody, saveCheck,
  type Building, type Engine, type HeatConfig, type Line, type RegisterApartment, type Settings,
} from './heatDistribution.logic';

type Step = 1 | 2 | 3 | 4;

function numberText(v: number | null | undefined): string {
  return v == null || v === 0 ? '' : String(v).replace('.', ',');
}

export function ConfigDialog({ config, engine, register, labels, onClose, onSaved }: {
  config: HeatConfig | null;
  engine: Engine;
  register: readonly RegisterApartment[];
  labels: Map<string, string>;
  onClose: () => void;
  onSaved: (id: string) => void;
}) {
  const existing = config !== null;
  const methods = offeredMethods(engine, config?.method);
  const [step, setStep] = useState<Step>(existing ? 2 : 1);
  const [method, setMethod] = useState<MethodInfo | null>(methodInfo(config?.method) ?? null);
  const [name, setName] = useState(config?.name ?? '');
  const [active, setActive] = useState(config?.isActive ?? true);
  const [building, setBuilding] = useState<Building>({
    totalSet: numberText(config?.totalHeatedArea), commonSet: numberText(config?.commonAreaSet), loss: numberText(config?.lossPercent),
  });
  const [settings, setSettings] = useState<Settings>(config?.settings ?? DEFAULT_SETTINGS);
  const [lines, setLines] = useState<Line[]>(() => config?.lines ?? newLines(register, null));
  const [saveAttempted, setSaveAttempted] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [capOpen, setCapOpen] = useState(false);
  const [trialEnergy, setTrialEnergy] = useState('');
  const [trialCostText, setTrialCostText] = useState('');

  // A new configuration's lines come from the register once it is read; an existing one gets its
  // missing areas and quotas from it.
  useEffect(() => {
    if (register.length === 0) return;
    if (!existing) {
      setLines((current) => (current.length === 0 ? newLines(register, method) : current));
      return;
    }
    const byId = new Map(register.map((a) => [a.id, a]));
    setLines((current) => current.map((l) => {
      const a = byId.get(l.apartmentId);
      if (!a) return l;
      const values = { ...l.values };
      if (values.useful_area === undefined && a.surface > 0) values.useful_area = a.surface;
      if (values.cota === undefined && a.shares > 0) values.cota = a.shares;
      return { ...l, values, sort: l.sort || a.number };
    }));
  }, [register, existing]); // eslint-disable-line react-hooks/exhaustive-deps

  const checks = useMemo(() => (method ? configChecks(method.value, lines, building, settings) : []), [method, lines, building, settings]);
  const problems = checks.filter((c) => c.severity === 'error').length + checks.filter((c) => c.severity === 'warn').length;
  const totalReadable = building.totalSet.trim() === '' || (parseAmount(building.totalSet) ?? -1) >= 0;
  const canSave = name.trim() !== '' && lines.length > 0 && totalReadable && method !== null;

  const choose = (m: MethodInfo) => {
    setName((n) => nameAfterMethod(n, method?.value ?? null, m, saveAttempted));
    if (!existing) setLines((ls) => applyMethodToLines(ls, m));
    setMethod(m);
  };

  const save = async () => {
    if (busy || !method) return;
    setSaveAttempted(true);
    const verdict = saveCheck(name, building);
    if (!verdict.ok) {
      setError(verdict.message);
      setStep(verdict.step);
      return;
    }
    setError(null);
    setBusy(true);
    try {
      const saved = await saveConfig(config?.id ?? null, configBody(method, name, lines, building, settings, engine, existing ? active : undefined));
      toast.ok(existing ? 'Configurarea a fost salvată' : 'Configurarea a fost creată', countWithDe(lines.length, 'apartament', 'apartamente'));
      onSaved(String(saved?.id ?? config?.id ?? ''));
    } catch (err) {
      setError(filterError(err instanceof Error ? err.message : '', 'Nu am putut salva configurarea.'));
      setBusy(false);
    }
  };

  const next = () => {
    if (step === 1 && !method) return;
    if (step < 4) setStep((s) => (s + 1) as Step);
    else void save();
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
        e.preventDefault();
        next();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  const energy = amountOf(trialEnergy);
  const trialCost = amountOf(trialCostText);
  const previewReady = engine === 'current' && step === 4 && !!method && !method.legacy && !!energy && energy > 0 && !!trialCost && trialCost > 0 && lines.length > 0;
  const today = new Date();
  const trialPeriod = today.getMonth() === 0 ? { year: today.getFullYear() - 1, month: 12 } : { year: today.getFullYear(), month: today.getMonth() };
  const preview = useLivePreview(previewReady && method ? previewBody(method, lines, building, settings, { ...trialPeriod, energy: energy!, cost: trialCost! }, {}) : null);

  const steps: { n: Step; label: string }[] = [
    { n: 1, label: '1 · Metodă' },
    { n: 2, label: '2 · Clădire' },
    { n: 3, label: `3 · Apartamente (${lines.length})` },
    { n: 4, label: `4 · Verificare (${problems})` },
  ];
  const setB = (k: keyof Building) => (e: { target: { value: string } }) => setBuilding((b) => ({ ...b, [k]: e.target.value }));
  const setS = <K extends keyof Settings>(k: K, v: Settings[K]) => setSettings((s) => ({ ...s, [k]: v }));
  const percentOf = (text: string): number | null => (text.trim() === '' ? null : parseAmount(text));

  return (
    <Dialog
      open
      onClose={onClose}
      width={1080}
      closeOnBackdrop={false}
      title={existing ? 'Configurare căldură' : 'Configurare nouă de căldură'}
      subtitle={existing ? method?.label : 'Patru pași: metoda, datele clădirii, apartamentele, verificarea. Nu se salvează nimic până la ultimul pas.'}
      footer={(
        <div className="heat-dialog__foot">
          <span className="heat-muted">{checksFooter(checks)}</span>
          <span className="heat-dialog__buttons">
            <Button onClick={onClose}>Renunță</Button>
            {step > 1 && <Button onClick={() => setStep((s) => (s - 1) as Step)}>Înapoi</Button>}
            {!existing && step < 4 && <Button variant="primary" onClick={next} disabled={step === 1 && !method}>Continuă</Button>}
            {(existing || step === 4) && (
              <Button variant={step === 4 || existing ? 'primary' : 'secondary'} onClick={() => void save()} disabled={busy || !canSave}>
                {existing ? 'Salvează configurarea' : 'Creează configurarea'}
              </Button>
            )}
          </span>
        </div>
      )}
    >
      <nav className="heat-steps" aria-label="Pașii configurării">
        {steps.map((s) => (
          <button key={s.n} type="button" className={`heat-step${s.n === step ? ' is-current' : ''}`} aria-current={s.n === step ? 'step' : undefined}
            onClick={() => (method || s.n === 1) && setStep(s.n)}>{s.label}</button>
        ))}
      </nav>
      {error && <p className="heat-note heat-note--danger" role="alert">{error}</p>}

      {step === 1 && (
        <div className="heat-step-body">
          {engine === 'legacy' && <p className="heat-note heat-note--info">{LEGACY_ENGINE_MESSAGE}</p>}
          <Field label="Denumire">
            <Input value={name} onChange={(e) => setName(e.target.value)} placeholder="ex. Repartitoare bloc A" aria-label="Denumire" />
          </Field>
          <div className="heat-methods" role="radiogroup" aria-label="Metoda de repartizare">
            {methods.map((m) => (
              <div key={m.value} role="radio" aria-checked={method?.value === m.value} tabIndex={0}
                className={`heat-method${method?.value === m.value ? ' is-chosen' : ''}`}
                onClick={() => choose(m)} onKeyDown={(e) => { if (e.key === ' ' || (e.key === 'Enter' && !e.ctrlKey && !e.metaKey)) { e.preventDefault(); choose(m); } }}>
                <div className="heat-method__head"><strong>{m.label}</strong> <Badge tone={BADGE_TONE[m.legal]}>{m.badge}</Badge></div>
                <p>{m.summary}</p>
                <p><em>Când se aplică:</em> {m.when}</p>
                <p><em>Ce date îți trebuie:</em> {m.data.join(', ')}</p>
                <div><em>Ce spune legea:</em>
                  <ul>{m.law.map((t) => <li key={t}>{t}</li>)}</ul>
                  <ul className="heat-refs">
                    {m.refs.map((r) => (
                      <li key={r}><a href={LEGAL_DOCUMENT_URLS[legalRef(r).document]} onClick={(e) => { e.preventDefault(); e.stopPropagation(); void openExternal(LEGAL_DOCUMENT_URLS[legalRef(r).document]); }}>{legalRef(r).text}</a></li>
                    ))}
                  </ul>
                </div>
                <p className="heat-muted">{CARD_DISCLAIMER}</p>
              </div>
            ))}
          </div>
        </div>
      )}

      {step === 2 && method && (
        <div className="heat-step-body heat-building">
          {existing && <Field label="Stare"><Switch checked={active} onChange={setActive} label="Configurare activă" /></Field>}
          {method.zone && (
            <fieldset className="heat-fieldset">
              <legend>Consum comun (Ordin ANRE 7/2024, anexa 2)</legend>
              <Field label="Zona de temperatură" hint="Încadrarea județului: Legea 226/2021, anexa 2. Schimbă procentul comun cu 5–10 puncte.">
                <Select value={settings.temperatureZone ?? ''} onChange={(v) => setS('temperatureZone', v === '' ? null : (v as 'temperate' | 'cold'))}
                  options={[{ value: '', label: 'Nealeasă' }, { value: 'temperate', label: 'Caldă / temperată' }, { value: 'cold', label: 'Rece' }]} />
              </Field>
              <Field label="Procent consum comun" hint={settings.commonPercentMode === 'table' ? 'Se alege lunar din tabel: 30–60%, după zonă, lună și gradul de deconectare.' : 'Ordinul impune valoarea din tabel; manual = abatere.'}>
                <Select value={settings.commonPercentMode} onChange={(v) => setS('commonPercentMode', v as 'table' | 'manual')}
                  options={[{ value: 'table', label: 'Din tabel' }, { value: 'manual', label: 'Manual' }]} />
              </Field>
              {settings.commonPercentMode === 'manual' && (
                <Field label="Procent comun manual">
                  <Input numeric suffix="%" defaultValue={numberText(settings.commonPercentManual)} onChange={(e) => setS('commonPercentManual', percentOf(e.target.value))} aria-label="Procent comun manual" />
                </Field>
              )}
              <button type="button" className="heat-link" onClick={() => setCapOpen((o) => !o)} aria-expanded={capOpen}>Plafon și minim la consum (nu sunt prevăzute de Ordinul 7/2024)</button>
              {capOpen && (
                <div className="heat-building__row">
                  <Field label="Plafon: de câte ori media" hint="Gol = fără plafon. Abatere de la metodologie.">
                    <Input numeric suffix="× media" placeholder="fără" defaultValue={numberText(settings.capMultipleOfAverage)} onChange={(e) => setS('capMultipleOfAverage', percentOf(e.target.value))} />
                  </Field>
                  <Field label="Minim: % din medie" hint="Gol = fără minim. Abatere de la metodologie.">
                    <Input numeric suffix="%" defaultValue={numberText(settings.minPercentOfAverage)} onChange={(e) => setS('minPercentOfAverage', percentOf(e.target.value))} />
                  </Field>
                </div>
              )}
            </fieldset>
          )}
          {method.setTotals && !method.legacy && (
            <div className="heat-building__row">
              <Field label="SET total asociație" hint="Din tabelul centralizator. Gol = suma componentelor (branșate + țevi + comune).">
                <Input numeric suffix="mp SET" value={building.totalSet} onChange={setB('totalSet')} aria-label="SET total asociație" />
              </Field>
              <Field label="SET spații comune" hint="Corpurile din spațiile comune + conductele care le traversează (SET 3).">
                <Input numeric suffix="mp SET" value={building.commonSet} onChange={setB('commonSet')} aria-label="SET spații comune" />
              </Field>
            </div>
          )}
          {method.value === 'contoare_individuale' && (
            <Field label="Consum comun estimat" hint="Folosit doar dacă suma contoarelor depășește contorul de branșament.">
              <Input numeric suffix="%" defaultValue={numberText(settings.commonPercentManual)} onChange={(e) => setS('commonPercentManual', percentOf(e.target.value))} />
            </Field>
          )}
          {method.pipes && (
            <>
              <Field label="Consum comun" hint="Procent din cost, plătit de toți pe suprafața utilă (cota indiviză). Gol = 0%.">
                <Input numeric suffix="%" defaultValue={numberText(settings.commonPercentManual)} onChange={(e) => setS('commonPercentManual', percentOf(e.target.value))} aria-label="Consum comun" />
              </Field>
              <fieldset className="heat-fieldset">
                <legend>Debranșați cu țevi prin apartament</legend>
                <p className="heat-muted">Legea nu fixează un procent pentru metodele libere. Metoda SET (Ordin 483/2008) calculează din suprafața coloanelor. Aici alegi ce pondere din baza de repartizare plătesc cei debranșați cu țevi; 0% = doar cota din consumul comun.</p>
                <Field label="Pondere debranșați cu țevi">
                  <Input numeric suffix="% din bază" defaultValue={numberText(settings.disconnectedPipesPercent)} onChange={(e) => setS('disconnectedPipesPercent', percentOf(e.target.value))} />
                </Field>
              </fieldset>
            </>
          )}
          {method.fixedPart && (
            <div className="heat-building__row">
              <Field label="Parte fixă" hint="Restul se împarte după consumul citit. Fără procent prevăzut de lege: decizie AGA.">
                <Input numeric suffix="%" defaultValue={numberText(settings.fixedPercent)} onChange={(e) => setS('fixedPercent', percentOf(e.target.value))} />
              </Field>
              <Field label="Baza părții fixe">
                <Select value={settings.fixedBasis} onChange={(v) => setS('fixedBasis', v as Settings['fixedBasis'])}
                  options={[{ value: 'useful_area', label: 'Suprafață utilă' }, { value: 'cota', label: 'Cotă indiviză' }, { value: 'volume', label: 'Volum încălzit' }, { value: 'elements', label: 'Elemente de calorifer' }, { value: 'power', label: 'Putere instalată' }]} />
              </Field>
            </div>
          )}
          <Field label="Pierdere la punctul termic" hint={method.legacy ? 'Formula veche nu folosește acest procent la calcul; e doar informativ.' : 'Se împarte ca consum comun, pe suprafața utilă a tuturor. Ordinele nu dau un procent: stabilește-l cu contabilul.'}>
            <Input numeric suffix="%" value={building.loss} onChange={setB('loss')} aria-label="Pierdere la punctul termic" />
          </Field>
          {method.legacy && (
            <div className="heat-building__row">
              <Field label="Suprafață termică asociație" hint="Gol = suma apartamentelor.">
                <Input numeric suffix="mp SET" value={building.totalSet} onChange={setB('totalSet')} />
              </Field>
              <Field label="SET spații comune">
                <Input numeric suffix="mp SET" value={building.commonSet} onChange={setB('commonSet')} />
              </Field>
            </div>
          )}
        </div>
      )}

      {step === 3 && method && (
        <div className="heat-step-body">
          <ApartmentsGrid method={method} lines={lines} onChange={setLines} register={register} />
        </div>
      )}

      {step === 4 && method && (
        <div className="heat-step-body">
          <h4 className="heat-subtitle">Ce spune legea despre alegerile tale</h4>
          <p className="heat-muted">{countWithDe(lines.length, 'apartament', 'apartamente')} · {method.label}</p>
          {checks.length === 0 ? (
            <p className="heat-note heat-note--ok">Nicio abatere de la metodologie la datele de acum.</p>
          ) : (
            <ul className="heat-warnings">
              {checks.map((c, i) => <li key={i} className={`heat-warning heat-warning--${c.severity}`}><strong>{SEVERITY_LABEL[c.severity]}</strong> {checkText(c)}</li>)}
            </ul>
          )}
          {engine === 'current' ? (
            <section className="heat-preview">
              <h4 className="heat-subtitle">Previzualizare pe o lună de probă</h4>
              <p className="heat-muted">Nu se salvează nimic. Ia cifrele dintr-o factură recentă.</p>
              <div className="heat-building__row">
                <Field label="Energie totală"><Input numeric suffix="Gcal" placeholder="0,000" value={trialEnergy} onChange={(e) => setTrialEnergy(e.target.value)} aria-label="Energie de probă" /></Field>
                <Field label="Cost total"><Input numeric value={trialCostText} onChange={(e) => setTrialCostText(e.target.value)} placeholder="0,00" suffix="lei" aria-label="Cost de probă" /></Field>
              </div>
              <HeatPreview state={preview} ready={previewReady} waiting="Scrie energia și costul de probă ca să vezi cum s-ar împărți." labels={labels} unit={method.readings ?? 'Gcal'} readsConsumption={!!method.readings} />
            </section>
          ) : (
            <p className="heat-muted">Previzualizarea se activează după actualizarea serverului. Salvează configurarea; cifrele apar la „Calculează luna”.</p>
          )}
        </div>
      )}
    </Dialog>
  );
}
