// Tab "Notificări": what the user wants to hear about, channels, secondary addresses and, when the
// service enables push, the push sections (this computer, events, quiet hours, devices).
import { useEffect, useRef, useState } from 'react';
import { useLoad } from '../../core/data';
import { isDesktopHost } from '../../core/host';
import {
  NOTIFY_KEYS, WPUSH_KEYS, currentWebPushProblem, deleteDevice, disableWebPush, enableWebPush, webPushOffered, fetchDevices, fetchPreferences, fetchPushConfig, hostPermission, notifier, requestHostPermission,
  savePreferences, testDevices, type DeviceRecord, type NotificationPreferences, type PushConfig,
} from '../../core/notifications';
import { useAppContext } from '../../core/shell/stores/appContext';
import { readStorage, writeStorage } from '../../core/shell/stores/store';
import { formatDate } from '../../core/format/dates';
import { Badge, Button, ErrorState, Field, Input, Panel, SkeletonForm, StatusPill, Switch, toast } from '../../core/toolkit';
import { SettingRow } from './ProfileParts';
import { PLATFORM_LABELS, addSecondary, changePreferences, reminderDays } from './profile.logic';

const SAVE_FAILED = 'Nu am putut salva preferința';

interface Loaded {
  prefs: NotificationPreferences;
  config: PushConfig | null;
}

const SWITCHES: { key: keyof NotificationPreferences; title: string; hint: string }[] = [
  { key: 'electronic_bill', title: 'Factura electronică', hint: 'Primești factura de întreținere pe e-mail.' },
  { key: 'bill_generated', title: 'Factură emisă', hint: 'Te anunțăm când se emite o factură.' },
  { key: 'payment_confirmed', title: 'Plată confirmată', hint: 'Te anunțăm când o plată e confirmată.' },
  { key: 'new_announcements', title: 'Anunțuri noi', hint: 'Anunțurile noi ale asociației.' },
  { key: 'person_declaration_deadline', title: 'Termen pentru declararea persoanelor', hint: 'Reminder înainte de termenul de declarare a numărului de persoane.' },
];

function ThisComputer() {
  const [off, setOff] = useState(() => readStorage('local', NOTIFY_KEYS.desktopOff) === '1');
  const [permission, setPermission] = useState<string | null>(null);
  useEffect(() => {
    void hostPermission().then(setPermission, () => setPermission('unsupported'));
  }, []);
  const label = permission === 'granted' ? 'Permise' : permission === 'denied' ? 'Blocate' : permission === 'unsupported' || permission === null ? 'Indisponibile' : 'Nesetate';
  const ask = async () => {
    const answer = await requestHostPermission().catch(() => 'denied');
    setPermission(answer);
    if (answer !== 'granted') toast.warn('Notificările sunt blocate', 'Le poți permite din setările sistemului.');
  };
  return (
    <>
      <Panel title="Notificări pe acest computer" subtitle="DomusVera te anunță cât timp aplicația rulează (și în fundal). Când e închisă, nu se primește nimic.">
        <SettingRow title="Afișează notificări noi">
          <Switch
            checked={!off}
            ariaLabel="Afișează notificări noi"
            onChange={(on) => {
              writeStorage('local', NOTIFY_KEYS.desktopOff, on ? null : '1');
              setOff(!on);
            }}
          />
        </SettingRow>
      </Panel>
      <Panel title="Notificări pe acest computer" subtitle="Alertele sistemului de operare, cât timp aplicația e deschisă.">
        <SettingRow title="Permisiune">
          <StatusPill tone={permission === 'granted' ? 'ok' : permission === 'denied' ? 'danger' : 'neutral'} label={label} />
          {permission !== null && !['granted', 'denied', 'unsupported'].includes(permission) && (
            <Button size="sm" variant="primary" onClick={() => void ask()}>
              Permite
            </Button>
          )}
        </SettingRow>
      </Panel>
    </>
  );
}

function ThisBrowser({ config, tenantId }: { config: PushConfig; tenantId: string | null }) {
  const problem = currentWebPushProblem();
  const offered = webPushOffered(config);
  const [on, setOn] = useState(() => !!readStorage('local', WPUSH_KEYS.deviceId) && readStorage('local', WPUSH_KEYS.off) !== '1');
  const [busy, setBusy] = useState(false);
  const toggle = async (next: boolean) => {
    setBusy(true);
    try {
      if (next) {
        await enableWebPush(tenantId);
        toast.ok('Notificările sunt active');
      } else {
        await disableWebPush();
      }
      setOn(next);
    } catch (e) {
      toast.warn('Nu am putut activa notificările', e instanceof Error ? e.message : undefined);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Panel title="Notificări în acest browser" subtitle="Sosesc și când pagina e închisă.">
      <SettingRow
        title="Notificări în acest browser"
        hint={problem ?? (offered ? undefined : 'Notificările push nu sunt încă activate pentru acest server.')}
      >
        <Switch checked={on} disabled={busy || !!problem || !offered} ariaLabel="Notificări în acest browser" onChange={(v) => void toggle(v)} />
      </SettingRow>
    </Panel>
  );
}

function Devices() {
  const devices = useLoad(() => fetchDevices(), []);
  const [busy, setBusy] = useState(false);
  const currentId = readStorage('local', NOTIFY_KEYS.deviceId);
  const remove = async (d: DeviceRecord) => {
    setBusy(true);
    try {
      await deleteDevice(String(d.id));
      if (String(d.id) === currentId) writeStorage('local', NOTIFY_KEYS.deviceId, null);
      toast.ok('Dispozitivul a fost deconectat');
      devices.reload();
    } catch (e) {
      toast.error(e, 'Nu am putut deconecta dispozitivul');
    } finally {
      setBusy(false);
    }
  };
  const test = async () => {
    setBusy(true);
    try {
      const answer = await testDevices();
      if (answer?.push_active) toast.ok('Notificarea de test a fost trimisă', `${answer.devices ?? 0} dispozitive`);
      else toast.info('Notificarea de test a fost trimisă', 'Apare în aplicație; push-ul extern nu e activ pe server.');
    } catch (e) {
      toast.error(e, 'Nu am putut trimite notificarea de test');
    } finally {
      setBusy(false);
    }
  };
  return (
    <Panel
      title="Dispozitivele mele"
      subtitle="Aici primești notificări. Deconectează un dispozitiv pe care nu-l mai folosești."
      actions={
        <Button size="sm" variant="secondary" disabled={busy} onClick={() => void test()}>
          Trimite o notificare de test
        </Button>
      }
    >
      {devices.status === 'loading' ? (
        <SkeletonForm fields={2} />
      ) : devices.status === 'error' ? (
        <ErrorState error={devices.error} onRetry={devices.reload} />
      ) : (devices.data ?? []).length === 0 ? (
        <p className="dv-profile-empty">Niciun dispozitiv înregistrat.</p>
      ) : (
        <ul className="dv-profile-list">
          {(devices.data ?? []).map((d) => {
            const platform = PLATFORM_LABELS[d.platform] ?? d.platform;
            const mine = String(d.id) === currentId;
            const hint = [platform, d.token_hint, d.last_seen_at ? `văzut ${formatDate(d.last_seen_at)}` : null].filter(Boolean).join(' · ');
            return (
              <li key={String(d.id)} className="dv-profile-list__item">
                <SettingRow title={`${d.device_name || platform}${mine ? ' (acesta)' : ''}`} hint={hint} />
                <Button size="sm" variant="ghost" disabled={busy} onClick={() => void remove(d)}>
                  Deconectează dispozitivul
                </Button>
              </li>
            );
          })}
        </ul>
      )}
    </Panel>
  );
}

export function NotificationsTab() {
  const ctx = useAppContext();
  const loaded = useLoad<Loaded>(async () => {
    const [prefs, config] = await Promise.all([fetchPreferences(), fetchPushConfig().catch(() => null)]);
    return { prefs: prefs ?? {}, config };
  }, [ctx.tenantId]);
  const [prefs, setPrefsState] = useState<NotificationPreferences>({});
  const prefsRef = useRef(prefs);
  const [inFlight, setInFlight] = useState(0);
  const [days, setDays] = useState('3');
  const [daysError, setDaysError] = useState<string | null>(null);
  const [secondary, setSecondary] = useState('');
  const [secondaryError, setSecondaryError] = useState<string | null>(null);

  const setPrefs = (next: NotificationPreferences) => {
    prefsRef.current = next;
    setPrefsState(next);
  };

  useEffect(() => {
    if (loaded.data) {
      setPrefs(loaded.data.prefs);
      setDays(String(loaded.data.prefs.due_date_reminder ?? 3));
    }
  }, [loaded.data]);

  const change = async (patch: Partial<NotificationPreferences>, failure = SAVE_FAILED): Promise<boolean> => {
    setInFlight((n) => n + 1);
    const ok = await changePreferences(() => prefsRef.current, setPrefs, patch, savePreferences);
    setInFlight((n) => n - 1);
    notifier.forgetPreferences();
    if (!ok) toast.warn(failure);
    return ok;
  };

  // Push changes are merged member by member; a refusal reloads what the service holds.
  const changePush = async (patch: Partial<NotificationPreferences>) => {
    const merged: NotificationPreferences = { ...prefsRef.current };
    if (patch.push_events) merged.push_events = { ...(merged.push_events ?? {}), ...patch.push_events };
    if (patch.quiet_hours) merged.quiet_hours = { ...(merged.quiet_hours ?? {}), ...patch.quiet_hours };
    setPrefs(merged);
    setInFlight((n) => n + 1);
    try {
      await savePreferences(patch);
      notifier.forgetPreferences();
    } catch {
      toast.warn(SAVE_FAILED);
      loaded.reload();
    } finally {
      setInFlight((n) => n - 1);
    }
  };

  const sendDays = () => {
    const n = reminderDays(days);
    if (n === null) {
      setDays(String(prefs.due_date_reminder ?? 3));
      setDaysError('Alege între 1 și 30 de zile');
      return;
    }
    setDaysError(null);
    setDays(String(n));
    if (n !== prefs.due_date_reminder) void change({ due_date_reminder: n });
  };

  const addAddress = async () => {
    const list = prefs.secondary_emails ?? [];
    const result = addSecondary(list, secondary);
    if ('error' in result) {
      setSecondaryError(result.error);
      return;
    }
    setSecondaryError(null);
    if (await change({ secondary_emails: result.list }, 'Adresa nu a fost salvată.')) setSecondary('');
  };

  if (loaded.status === 'loading') return <SkeletonForm />;
  if (loaded.status === 'error') return <ErrorState error={loaded.error} onRetry={loaded.reload} />;

  const config = loaded.data?.config ?? null;
  const quiet = prefs.quiet_hours ?? {};
  const events = (config?.events ?? []).filter((e) => e.audience === 'resident' || e.audience === 'admin');
  const reminderOn = prefs.due_date_reminder !== null && prefs.due_date_reminder !== undefined;

  return (
    <div className="dv-profile-stack">
      <Panel
        title="Ce vrei să afli"
        subtitle={`Pentru asociația ${ctx.tenant?.name ?? 'curentă'}. Se salvează la fiecare schimbare.`}
        actions={inFlight > 0 ? <span className="dv-profile-saving">Se salvează…</span> : undefined}
      >
        {SWITCHES.map((s) => (
          <SettingRow key={s.key} title={s.title} hint={s.hint}>
            <Switch checked={prefs[s.key] === true} ariaLabel={s.title} onChange={(on) => void change({ [s.key]: on })} />
          </SettingRow>
        ))}
        <SettingRow title="Reminder înainte de scadență" hint="Cu câte zile înainte de scadență primești un reminder.">
          {reminderOn && (
            <Field error={daysError} className="dv-profile-days">
              <Input
                numeric
                width={72}
                value={days}
                aria-label="Zile înainte de scadență"
                suffix="zile"
                onChange={(e) => setDays(e.target.value)}
                onBlur={sendDays}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') {
                    e.preventDefault();
                    sendDays();
                  }
                }}
              />
            </Field>
          )}
          <Switch
            checked={reminderOn}
            ariaLabel="Reminder înainte de scadență"
            onChange={(on) => {
              const n = reminderDays(days) ?? 3;
              if (on) setDays(String(n));
              void change({ due_date_reminder: on ? n : null });
            }}
          />
        </SettingRow>
      </Panel>

      <Panel title="Canale" subtitle="Pe unde ajung notificările.">
        <SettingRow title="E-mail" hint="Notificările ajung pe adresa principală.">
          <Switch checked={prefs.channel_email === true} ariaLabel="E-mail" onChange={(on) => void change({ channel_email: on })} />
        </SettingRow>
        <SettingRow title="Notificări push" hint="Pe telefon, în browser și pe computer (când push-ul e activ pe server).">
          <Switch checked={prefs.channel_push !== false} ariaLabel="Notificări push" onChange={(on) => void change({ channel_push: on })} />
        </SettingRow>
      </Panel>

      <Panel title="Adrese secundare" subtitle="Copii ale notificărilor pe alte adrese de e-mail (cel mult 5). Sunt doar destinatari; nu se conectează cu ele.">
        {(prefs.secondary_emails ?? []).length === 0 ? (
          <p className="dv-profile-empty">Nicio adresă secundară</p>
        ) : (
          <ul className="dv-profile-list">
            {(prefs.secondary_emails ?? []).map((email) => (
              <li key={email} className="dv-profile-list__item">
                <span className="dv-profile-list__main">{email}</span>
                <Button
                  size="sm"
                  variant="ghost"
                  aria-label={`Elimină ${email}`}
                  onClick={() => void change({ secondary_emails: (prefs.secondary_emails ?? []).filter((e) => e !== email) }, 'Adresa nu a fost salvată.')}
                >
                  Elimină
                </Button>
              </li>
            ))}
          </ul>
        )}
        <form
          className="dv-profile-inline"
          onSubmit={(e) => {
            e.preventDefault();
            void addAddress();
          }}
        >
          <Field label="Adresă secundară" error={secondaryError}>
            <Input type="email" value={secondary} onChange={(e) => setSecondary(e.target.value)} placeholder="nume@exemplu.ro" />
          </Field>
          <Button type="submit" variant="secondary" disabled={secondary.trim() === ''}>
            Adaugă adresă
          </Button>
        </form>
      </Panel>

      {config?.enabled === true ? (
        <>
          {isDesktopHost() ? <ThisComputer /> : <ThisBrowser config={config} tenantId={ctx.tenantId} />}
          <Panel title="Ce evenimente îți trimitem prin push" subtitle="Pentru asociația curentă. Se salvează la fiecare schimbare.">
            {events.map((e) => (
              <SettingRow key={e.key} title={e.label} hint={e.audience === 'admin' ? 'Pentru administratori' : undefined}>
                <Switch
                  checked={prefs.push_events?.[e.key] !== false}
                  disabled={prefs.channel_push === false}
                  ariaLabel={e.label}
                  onChange={(on) => void changePush({ push_events: { [e.key]: on } })}
                />
              </SettingRow>
            ))}
          </Panel>
          <Panel title="Ore liniștite" subtitle="În acest interval notificările se amână până dimineața. Cele urgente trec.">
            <SettingRow title="Nu deranja" hint="Ora e cea din România (Europe/Bucharest).">
              <label className="dv-profile-time">
                De la
                <Input type="time" width={110} value={quiet.start ?? '21:00'} onChange={(e) => e.target.value && void changePush({ quiet_hours: { start: e.target.value } })} />
              </label>
              <label className="dv-profile-time">
                Până la
                <Input type="time" width={110} value={quiet.end ?? '08:00'} onChange={(e) => e.target.value && void changePush({ quiet_hours: { end: e.target.value } })} />
              </label>
              <Switch checked={quiet.enabled !== false} ariaLabel="Nu deranja" onChange={(on) => void changePush({ quiet_hours: { enabled: on } })} />
            </SettingRow>
          </Panel>
          <Devices />
        </>
      ) : (
        <Panel>
          <p className="dv-profile-empty">
            <Badge tone="info">Push</Badge> Notificările push nu sunt încă activate pentru acest server. Alertele din aplicație funcționează normal.
          </p>
        </Panel>
      )}
    </div>
  );
}
