// "Plăți online": the three steps of card payments for residents — the association's keys (never read
// back, only their last four characters), the connection test, and switching payments on or off.
import { useEffect, useState } from 'react';
import { ApiError, errorMessage } from '../../core/api';
import {
  Button,
  ConfirmDialog,
  ErrorState,
  Field,
  Icon,
  InlineNote,
  Input,
  Panel,
  Segmented,
  SkeletonForm,
  StatusPill,
  Switch,
  toast,
} from '../../core/toolkit';
import { disableOnline, enableOnline, fetchOnline, saveOnline, verifyOnline } from './associationSettings.data';
import {
  STAGES,
  canEnable,
  checkTone,
  keyBody,
  keyErrors,
  keysChanged,
  mediumDateTime,
  offersDisable,
  paymentsState,
  readChecks,
  readOnline,
  resultLabel,
  type Check,
  type KeyDraft,
  type OnlineConfig,
} from './onlinePayments.logic';

interface Outcome {
  result: string;
  message: string;
  checks: Check[];
}

function firstFieldError(error: unknown): string {
  if (error instanceof ApiError && error.body && typeof error.body === 'object') {
    const errors = (error.body as { errors?: Record<string, unknown> }).errors;
    for (const field of ['secret_key', 'merchant_id']) {
      const list = errors?.[field];
      if (Array.isArray(list) && list.length > 0) return String(list[0]);
    }
  }
  return errorMessage(error);
}

export function OnlinePaymentsTab() {
  const [config, setConfig] = useState<OnlineConfig | null>(null);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [draft, setDraft] = useState<KeyDraft>({ merchantId: '', secretKey: '', mode: 'live' });
  const [touched, setTouched] = useState(false);
  const [showKey, setShowKey] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [busy, setBusy] = useState<'save' | 'verify' | 'switch' | 'auto' | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const [asking, setAsking] = useState<'enable' | 'disable' | null>(null);

  useEffect(() => {
    const ctrl = new AbortController();
    setLoadError(null);
    fetchOnline(ctrl.signal).then(
      (raw) => {
        if (ctrl.signal.aborted) return;
        const c = readOnline(raw);
        setConfig(c);
        setDraft({ merchantId: '', secretKey: '', mode: c.mode });
      },
      (error) => { if (!ctrl.signal.aborted) setLoadError(error); },
    );
    return () => ctrl.abort();
  }, [attempt]);

  if (loadError && !config) return <ErrorState title="Nu am putut încărca setările plăților online" error={loadError} onRetry={() => setAttempt((n) => n + 1)} />;
  if (!config) return <SkeletonForm fields={4} />;

  const errors = touched ? keyErrors(draft, config.ownKeys) : {};
  const changed = keysChanged(draft, config.mode);
  const stageIndex = STAGES.findIndex((s) => s.key === config.stage);
  const state = paymentsState(config);
  const shown: Outcome | null = outcome ?? (config.lastResult ? { result: config.lastResult, message: config.lastMessage, checks: config.lastChecks } : null);

  const save = async () => {
    setTouched(true);
    if (busy || Object.keys(keyErrors(draft, config.ownKeys)).length > 0 || !changed) return;
    setBusy('save');
    setSaveError(null);
    try {
      const answer = (await saveOnline(keyBody(draft, config.mode))) as { data?: unknown; notice?: unknown };
      const next = readOnline(answer?.data);
      setConfig(next);
      setDraft({ merchantId: '', secretKey: '', mode: next.mode });
      setTouched(false);
      setOutcome(null);
      toast.ok(typeof answer?.notice === 'string' && answer.notice ? answer.notice : 'Cheile au fost salvate.');
    } catch (error) {
      setSaveError(firstFieldError(error));
    } finally {
      setBusy(null);
    }
  };

  const verify = async () => {
    if (busy) return;
    setBusy('verify');
    try {
      const answer = (await verifyOnline()) as Record<string, unknown>;
      setConfig(readOnline(answer.status));
      setOutcome({ result: String(answer.result ?? ''), message: String(answer.message ?? ''), checks: readChecks(answer.checks) });
      if (answer.auto_enabled === true) toast.ok('Plățile online sunt active.');
    } catch (error) {
      if (error instanceof ApiError && error.status === 429) toast.warn(error.message);
      else toast.error(error, 'Verificarea nu a putut rula');
    } finally {
      setBusy(null);
    }
  };

  const toggleAuto = async (value: boolean) => {
    if (busy) return;
    setBusy('auto');
    try {
      const answer = (await saveOnline({ auto_enable: value })) as { data?: unknown };
      setConfig(readOnline(answer?.data));
    } catch (error) {
      toast.error(error, 'Opțiunea nu a fost salvată');
    } finally {
      setBusy(null);
    }
  };

  const switchPayments = async () => {
    const turnOn = asking === 'enable';
    setBusy('switch');
    try {
      setConfig(readOnline(await (turnOn ? enableOnline() : disableOnline())));
      toast.ok(turnOn ? 'Plățile online sunt active.' : 'Plățile online au fost dezactivate.');
    } catch (error) {
      toast.error(error, turnOn ? 'Nu am putut activa plățile online' : 'Nu am putut dezactiva plățile online');
    } finally {
      setBusy(null);
      setAsking(null);
    }
  };

  return (
    <div className="set-form">
      <ol className="set-stages" aria-label="Stadiul plăților online">
        {STAGES.map((s, i) => (
          <li
            key={s.key}
            className={['set-stage', i <= stageIndex && 'set-stage--done', i === stageIndex && 'set-stage--current', s.key === 'active' && i === stageIndex && 'set-stage--ok']
              .filter(Boolean).join(' ')}
            aria-current={i === stageIndex ? 'step' : undefined}
          >
            {s.label}
          </li>
        ))}
      </ol>

      <Panel
        title="1. Cheile EuPlătesc"
        subtitle="Le găsești în contul tău EuPlătesc (Merchant ID și cheia de criptare/MAC). Fiecare asociație are propriul cont de comerciant. Cheia se scrie o dată și nu mai poate fi citită înapoi; aplicația arată doar ultimele 4 caractere."
        className="set-panel"
      >
        {config.enabled && changed && (draft.merchantId || draft.secretKey) && (
          <InlineNote tone="warn">Plățile online sunt active acum. Dacă salvezi o cheie nouă, ele se opresc până când testezi din nou conexiunea.</InlineNote>
        )}
        {config.legacy && (
          <InlineNote tone="warn">Cheile provin dintr-o configurare veche și nu au fost verificate aici. Plățile online funcționează ca până acum; apasă „Testează conexiunea” ca să le verifici.</InlineNote>
        )}
        {config.warnings.map((w) => <InlineNote key={w} tone="warn">{w}</InlineNote>)}
        <div className="set-row">
          <Field
            label="Identificator comerciant (Merchant ID)"
            hint={config.merchantMasked ? `Salvat: ${config.merchantMasked}` : undefined}
            error={errors.merchantId}
          >
            <Input value={draft.merchantId} autoComplete="off" onChange={(e) => { setTouched(true); setDraft((d) => ({ ...d, merchantId: e.target.value })); }} width={260} />
          </Field>
          <Field
            label="Cheie secretă"
            hint={config.secretConfigured ? `Salvată: ${config.secretMasked}. Lasă gol ca să o păstrezi.` : 'Șir hexazecimal din contul EuPlătesc.'}
            error={errors.secretKey}
          >
            <div className="set-key">
              <Input
                type={showKey ? 'text' : 'password'}
                value={draft.secretKey}
                autoComplete="off"
                spellCheck={false}
                onChange={(e) => { setTouched(true); setDraft((d) => ({ ...d, secretKey: e.target.value })); }}
                width={320}
              />
              <Button size="sm" variant="ghost" onClick={() => setShowKey((v) => !v)}>{showKey ? 'Ascunde cheia' : 'Arată cheia'}</Button>
              <Button
                size="sm"
                variant="ghost"
                onClick={() => {
                  navigator.clipboard?.readText().then(
                    (t) => { setTouched(true); setDraft((d) => ({ ...d, secretKey: t.trim() })); },
                    () => toast.warn('Nu am putut citi clipboardul', 'Lipește cheia cu Ctrl+V în câmp.'),
                  );
                }}
              >
                Lipește cheia
              </Button>
            </div>
          </Field>
        </div>
        <Field label="Mod (etichetă)" hint="EuPlătesc deosebește contul de test de cel live după identificatorul comerciantului; eticheta te ajută doar pe tine.">
          <Segmented
            ariaLabel="Mod (etichetă)"
            value={draft.mode}
            options={[{ value: 'live', label: 'Live (plăți reale)' }, { value: 'test', label: 'Test' }]}
            onChange={(mode) => setDraft((d) => ({ ...d, mode }))}
          />
        </Field>
        {saveError && <p className="set-error" role="alert">{saveError}</p>}
        <div className="set-row">
          {changed && <span className="set-dirty">Modificări nesalvate</span>}
          {changed && <Button disabled={busy !== null} onClick={() => { setDraft({ merchantId: '', secretKey: '', mode: config.mode }); setTouched(false); setSaveError(null); }}>Renunță</Button>}
          <Button variant="primary" loading={busy === 'save'} disabled={!changed || busy !== null} onClick={() => void save()}>Salvează cheile</Button>
        </div>
      </Panel>

      <Panel
        title="2. Verificarea conexiunii"
        subtitle="Trimitem la EuPlătesc o interogare semnată cu cheia ta (citire de stare, fără nicio plată și fără să mișcăm bani) și verificăm formatul cheilor și adresa de confirmare."
        className="set-panel"
      >
        <div className="set-row">
          <span title={changed ? 'Ai modificări nesalvate; salvează cheile înainte de test.' : undefined}>
            <Button loading={busy === 'verify'} disabled={!config.ownKeys || changed || busy !== null} onClick={() => void verify()}>Testează conexiunea</Button>
          </span>
          {busy === 'verify' && <span className="set-muted">Se verifică cheile la EuPlătesc (până la 10 secunde)…</span>}
          {changed && <span className="set-muted">Ai modificări nesalvate; salvează cheile înainte de test.</span>}
        </div>
        {shown && (
          <div className="set-result">
            <StatusPill label={resultLabel(shown.result)} tone={shown.result === 'success' ? 'ok' : shown.result === 'failed' ? 'danger' : 'warn'} />
            {shown.message && <span>{shown.message}</span>}
            <ul className="set-checks">
              {shown.checks.map((c) => (
                <li key={c.key || c.label}>
                  <StatusPill label={c.label} tone={checkTone(c.status)} />
                  <span className="set-muted">{c.detail}</span>
                </li>
              ))}
            </ul>
          </div>
        )}
        {config.verifiedAt && <p className="set-muted">Ultima verificare reușită: {mediumDateTime(config.verifiedAt)}</p>}
        <InlineNote title="Ce NU dovedește testul">
          {`Nu s-a făcut nicio plată. Nu putem confirma de aici că EuPlătesc a înregistrat adresa de confirmare (${config.callbackUrl || '—'}) și nici că ai contract activ sau limite/comisioane corecte; asta se vede doar la prima plată reală de valoare mică. Un test „neconcludent” nu activează plățile.`}
        </InlineNote>
      </Panel>

      <Panel
        title="3. Plăți online pentru locatari"
        subtitle="Când sunt active, locatarii văd butonul „Plătește online” pe factură și plătesc cu cardul prin pagina EuPlătesc. Plata apare singură în fișa apartamentului și în încasări (chitanță, casă/bancă, jurnal), fără să faci nimic. Când sunt oprite, butonul nu mai poate porni o plată și locatarul primește un mesaj politicos."
        className="set-panel"
      >
        <div className="set-row">
          <StatusPill label={state.label} tone={state.tone} />
          {config.enabledAt && (
            <span className="set-muted">{`din ${mediumDateTime(config.enabledAt)}${config.enabledBy ? `, de ${config.enabledBy}` : ''}`}</span>
          )}
        </div>
        <Field hint="Când cheile sunt salvate și conexiunea e verificată, plățile se activează singure, doar pentru această asociație.">
          <Switch checked={config.autoEnable} disabled={busy !== null} onChange={(v) => void toggleAuto(v)} label="Activează automat plățile online după verificare" />
        </Field>
        <div className="set-row">
          {offersDisable(config) ? (
            <Button variant="danger" icon={<Icon name="close" />} disabled={busy !== null} onClick={() => setAsking('disable')}>Dezactivează plățile online</Button>
          ) : (
            <span title={canEnable(config) ? undefined : 'Se poate activa doar după o verificare reușită'}>
              <Button variant="primary" disabled={!canEnable(config) || busy !== null} onClick={() => setAsking('enable')}>Activează plățile online</Button>
            </span>
          )}
          <span className="set-muted">Dezactivarea nu șterge cheile.</span>
        </div>
      </Panel>

      <ConfirmDialog
        open={asking !== null}
        title={asking === 'enable' ? 'Activezi plățile online?' : 'Dezactivezi plățile online?'}
        message={
          asking === 'enable'
            ? 'Locatarii vor putea plăti facturile cu cardul, imediat. Banii ajung în contul tău EuPlătesc, iar plata se înregistrează singură.'
            : 'Locatarii nu vor mai putea porni plăți online. Plățile deja făcute rămân înregistrate; cheile rămân salvate.'
        }
        tone={asking === 'disable' ? 'danger' : 'neutral'}
        confirmLabel={asking === 'enable' ? 'Activează' : 'Dezactivează'}
        busy={busy === 'switch'}
        onConfirm={() => void switchPayments()}
        onClose={() => setAsking(null)}
      />
    </div>
  );
}
