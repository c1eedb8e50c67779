// Association settings (/admin/settings): identity and fiscal data, bank accounts, penalties, billing,
// card payments and funds, in six tabs. The identity, penalty and billing tabs keep an edited copy that is
// saved (or dropped) as a whole; leaving a changed tab asks first.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useLoad } from '../../core/data';
import { modShortcut } from '../../core/format';
import { useAppContext, usePermissions } from '../../core/shell/stores';
import {
  Button,
  Dialog,
  EmptyState,
  ErrorState,
  Icon,
  Page,
  PageHeader,
  PERMISSION_REFUSED,
  SkeletonForm,
  Tabs,
  toast,
} from '../../core/toolkit';
import { BankAccountsTab } from './BankAccountsTab';
import { BillingTab } from './BillingTab';
import { FundsTab } from './FundsTab';
import { IdentityTab } from './IdentityTab';
import { LogoSection } from './LogoSection';
import { OnlinePaymentsTab } from './OnlinePaymentsTab';
import { PenaltiesTab } from './PenaltiesTab';
import { fetchAccounts, fetchAssociation, fetchFunds, saveAssociation, saveFunds } from './associationSettings.data';
import {
  billingBody,
  billingDraft,
  billingErrors,
  differs,
  identityBody,
  identityDraft,
  identityErrors,
  penaltyBody,
  penaltyDraft,
  penaltyErrors,
  readAssociation,
  type Association,
  type BillingDraft,
  type IdentityDraft,
  type PenaltyDraft,
} from './associationSettings.logic';
import { readAccount, type BankAccount } from './bankAccounts.logic';
import { fundsBody, fundsValid, readFunds, type FundsDraft, type FundsHint } from './funds.logic';
import './associationSettings.css';

type TabKey = 'identity' | 'banks' | 'penalties' | 'billing' | 'online' | 'funds';
type Edited = 'identity' | 'penalties' | 'billing';

const TABS: { key: TabKey; label: string; subtitle: string }[] = [
  { key: 'identity', label: 'Date asociație', subtitle: 'Numele, datele fiscale și adresa care apar pe documentele asociației.' },
  { key: 'banks', label: 'Conturi bancare', subtitle: 'Conturile în care se încasează și se plătesc banii asociației.' },
  { key: 'penalties', label: 'Penalizări', subtitle: 'Cât se penalizează întârzierea la plată, în limita legii.' },
  { key: 'billing', label: 'Facturare', subtitle: 'Când se emit listele de plată, în cât timp se plătesc și cum se numerotează chitanțele.' },
  { key: 'online', label: 'Plăți online', subtitle: 'Cheile EuPlătesc ale asociației, verificarea conexiunii și activarea plăților cu cardul pentru locatari.' },
  { key: 'funds', label: 'Fonduri', subtitle: 'Fondul de rulment și fondul de reparații: modul de colectare și cuantumul, conform Legii 196/2018.' },
];

const SAVED_TOAST: Record<Edited, string> = {
  identity: 'Datele asociației au fost salvate.',
  penalties: 'Setările de penalizare au fost salvate.',
  billing: 'Setările de facturare au fost salvate.',
};

interface Drafts {
  identity: IdentityDraft;
  penalties: PenaltyDraft;
  billing: BillingDraft;
}

function draftsOf(a: Association): Drafts {
  return { identity: identityDraft(a), penalties: penaltyDraft(a), billing: billingDraft(a) };
}

function isEdited(tab: TabKey): tab is Edited {
  return tab === 'identity' || tab === 'penalties' || tab === 'billing';
}

export default function AssociationSettings() {
  const perms = usePermissions();
  const { gate } = perms;
  const { tenantId } = useAppContext();
  const canOpen = gate.can('settings.manage');
  const canOnline = gate.can('payments.online_settings');
  const readOnly = !(gate.isPlatformAdmin || gate.role === 'admin' || gate.role === 'president');

  const [tab, setTab] = useState<TabKey>('identity');
  const [leaving, setLeaving] = useState<TabKey | null>(null);
  const [saving, setSaving] = useState(false);
  const [drafts, setDrafts] = useState<Drafts | null>(null);
  const base = useRef<Association | null>(null);

  const load = useLoad(async (signal) => readAssociation(await fetchAssociation(tenantId ?? '', signal)), [tenantId], { enabled: canOpen && !!tenantId });
  const association = load.data;

  // A new answer replaces the copies that were not changed; a changed copy stays as typed.
  useEffect(() => {
    if (!association) return;
    const fresh = draftsOf(association);
    const old = base.current ? draftsOf(base.current) : null;
    base.current = association;
    setDrafts((current) => {
      if (!current || !old) return fresh;
      return {
        identity: differs(current.identity, old.identity) ? current.identity : fresh.identity,
        penalties: differs(current.penalties, old.penalties) ? current.penalties : fresh.penalties,
        billing: differs(current.billing, old.billing) ? current.billing : fresh.billing,
      };
    });
  }, [association]);

  const loaded = useMemo(() => (association ? draftsOf(association) : null), [association]);
  const dirty = (t: Edited) => !!drafts && !!loaded && differs(drafts[t], loaded[t]);
  const errorsOf = (t: Edited) => {
    if (!drafts) return {};
    if (t === 'identity') return identityErrors(drafts.identity);
    if (t === 'penalties') return penaltyErrors(drafts.penalties);
    return billingErrors(drafts.billing);
  };
  const valid = (t: Edited) => Object.keys(errorsOf(t)).length === 0;

  // Bank accounts.
  const [accounts, setAccounts] = useState<BankAccount[] | null>(null);
  const [accountsError, setAccountsError] = useState<unknown>(null);
  const [accountsAttempt, setAccountsAttempt] = useState(0);
  const [editingAccount, setEditingAccount] = useState<BankAccount | 'new' | null>(null);
  useEffect(() => {
    if (!canOpen) return undefined;
    const ctrl = new AbortController();
    setAccountsError(null);
    fetchAccounts(ctrl.signal).then(
      (rows) => { if (!ctrl.signal.aborted) setAccounts(rows.map(readAccount).filter((a): a is BankAccount => a !== null)); },
      (error) => { if (!ctrl.signal.aborted) setAccountsError(error); },
    );
    return () => ctrl.abort();
  }, [canOpen, accountsAttempt, tenantId]);

  // Funds.
  const funds = useLoad(async (signal) => readFunds(await fetchFunds(signal)), [tenantId], { enabled: canOpen && tab === 'funds' });
  const [fundsDraft, setFundsDraft] = useState<FundsDraft | null>(null);
  const [fundsHint, setFundsHint] = useState<FundsHint | null>(null);
  useEffect(() => {
    if (funds.data) {
      setFundsDraft(funds.data.draft);
      setFundsHint(funds.data.hint);
    }
  }, [funds.data]);
  const fundsDirty = !!fundsDraft && !!funds.data && differs(fundsDraft, funds.data.draft);

  const save = useCallback(async (t: Edited): Promise<boolean> => {
    if (!drafts || !association || saving || readOnly) return false;
    if (!valid(t)) return false;
    setSaving(true);
    try {
      const body = t === 'identity' ? identityBody(drafts.identity) : t === 'penalties' ? penaltyBody(drafts.penalties) : billingBody(drafts.billing, association.receipt.nextNumber);
      const answer = await saveAssociation(association.id, body);
      const fresh = readAssociation(answer);
      base.current = fresh;
      load.setData(fresh);
      setDrafts((d) => d && { ...d, [t]: draftsOf(fresh)[t] });
      toast.ok(SAVED_TOAST[t]);
      return true;
    } catch (error) {
      toast.error(error, 'Setările nu au fost salvate');
      return false;
    } finally {
      setSaving(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [drafts, association, saving, readOnly]);

  const discard = (t: Edited) => { if (loaded) setDrafts((d) => d && { ...d, [t]: loaded[t] }); };

  const saveFundsNow = async () => {
    if (!fundsDraft || saving || !fundsValid(fundsDraft) || readOnly) return;
    setSaving(true);
    try {
      const next = readFunds(await saveFunds(fundsBody(fundsDraft)));
      funds.setData(next);
      toast.ok('Setările fondurilor au fost salvate.');
    } catch (error) {
      toast.error(error, 'Setările nu au fost salvate');
    } finally {
      setSaving(false);
    }
  };

  const goTo = (next: TabKey) => {
    if (next === tab) return;
    if (isEdited(tab) && dirty(tab)) setLeaving(next);
    else setTab(next);
  };

  // Ctrl+S (⌘S) saves the changed tab.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 's') return;
      if (!isEdited(tab) || !dirty(tab)) return;
      event.preventDefault();
      void save(tab);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  const current = TABS.find((t) => t.key === tab)!;
  const title = 'Setări asociație';

  if (perms.error && !canOpen) {
    return (
      <Page>
        <PageHeader title={title} />
        <ErrorState title="Nu am putut verifica permisiunile" error={perms.error} onRetry={() => window.location.reload()} />
      </Page>
    );
  }
  if (!canOpen) {
    return (
      <Page>
        <PageHeader title={title} />
        {perms.loading ? (
          <SkeletonForm fields={4} />
        ) : (
          <EmptyState
            icon={<Icon name="shield" size={22} />}
            title="Nu ai acces la setări"
            description="Setările asociației pot fi modificate doar de utilizatorii cu permisiunea „Setări asociație”. Cere-i administratorului să ți-o acorde."
          />
        )}
      </Page>
    );
  }

  const tabLabel = (t: (typeof TABS)[number]) => (isEdited(t.key) && dirty(t.key) ? `${t.label} •` : t.label);
  let actions = null;
  if (isEdited(tab)) {
    actions = (
      <>
        {dirty(tab) && <Button disabled={saving} onClick={() => discard(tab)}>Renunță</Button>}
        <span title={readOnly ? PERMISSION_REFUSED : undefined}>
          <Button variant="primary" loading={saving} disabled={!dirty(tab) || !valid(tab) || readOnly} onClick={() => void save(tab)}>
            Salvează modificările
          </Button>
        </span>
      </>
    );
  } else if (tab === 'banks' && !readOnly) {
    actions = <Button variant="primary" icon={<Icon name="plus" />} onClick={() => setEditingAccount('new')}>Adaugă cont</Button>;
  }

  let body;
  if (load.status === 'error' && !association) {
    body = <ErrorState title="Nu am putut încărca setările asociației" error={load.error} onRetry={load.reload} />;
  } else if (!association || !drafts) {
    body = <SkeletonForm fields={6} />;
  } else if (tab === 'identity') {
    body = (
      <>
        <IdentityTab draft={drafts.identity} errors={dirty('identity') ? identityErrors(drafts.identity) : {}} readOnly={readOnly} onChange={(identity) => setDrafts({ ...drafts, identity })} />
        <LogoSection tenantId={association.id} readOnly={readOnly} />
      </>
    );
  } else if (tab === 'penalties') {
    body = <PenaltiesTab draft={drafts.penalties} errors={dirty('penalties') ? penaltyErrors(drafts.penalties) : {}} readOnly={readOnly} onChange={(penalties) => setDrafts({ ...drafts, penalties })} />;
  } else if (tab === 'billing') {
    body = (
      <BillingTab
        association={association}
        draft={drafts.billing}
        errors={dirty('billing') ? billingErrors(drafts.billing) : {}}
        readOnly={readOnly}
        onChange={(billing) => setDrafts({ ...drafts, billing })}
        onSavedElsewhere={load.reload}
      />
    );
  } else if (tab === 'banks') {
    body = (
      <BankAccountsTab
        accounts={accounts}
        error={accountsError}
        readOnly={readOnly}
        editing={editingAccount}
        onEdit={setEditingAccount}
        onReload={() => setAccountsAttempt((n) => n + 1)}
      />
    );
  } else if (tab === 'online') {
    body = canOnline ? (
      <OnlinePaymentsTab />
    ) : (
      <EmptyState
        icon={<Icon name="shield" size={22} />}
        title="Nu ai dreptul să configurezi plățile online"
        description="Nu ai dreptul pentru această acțiune (rolul tău nu o permite). Cere-i administratorului sau președintelui asociației să le configureze."
      />
    );
  } else if (funds.status === 'error' && !funds.data) {
    body = <ErrorState title="Nu am putut încărca setările fondurilor" error={funds.error} onRetry={funds.reload} />;
  } else if (!fundsDraft || !fundsHint) {
    body = <SkeletonForm fields={6} />;
  } else {
    body = (
      <>
        <FundsTab draft={fundsDraft} hint={fundsHint} readOnly={readOnly} onChange={setFundsDraft} />
        <div className="set-row set-row--end">
          {fundsDirty && <Button disabled={saving} onClick={() => funds.data && setFundsDraft(funds.data.draft)}>Renunță</Button>}
          <Button variant="primary" loading={saving} disabled={!fundsValid(fundsDraft) || readOnly} onClick={() => void saveFundsNow()}>
            Salvează setările fondurilor
          </Button>
        </div>
      </>
    );
  }

  return (
    <Page className="set-page">
      <PageHeader title={title} subtitle={current.subtitle} actions={actions} />
      <Tabs
        ariaLabel="Secțiunile setărilor"
        idPrefix="settings"
        value={tab}
        onChange={goTo}
        tabs={TABS.map((t) => ({ value: t.key, label: tabLabel(t), count: t.key === 'banks' && accounts ? accounts.length : undefined }))}
      />
      <div role="tabpanel" id={`settings-panel-${tab}`} aria-labelledby={`settings-tab-${tab}`} className="set-body">
        {body}
        {isEdited(tab) && dirty(tab) && <p className="set-muted set-shortcut">{`${modShortcut('S')} salvează modificările.`}</p>}
      </div>
      <Dialog
        open={leaving !== null}
        tone="warn"
        title="Ai modificări nesalvate"
        onClose={() => setLeaving(null)}
        footer={
          <>
            <Button onClick={() => setLeaving(null)}>Rămân aici</Button>
            <Button
              onClick={() => {
                if (isEdited(tab)) discard(tab);
                setTab(leaving!);
                setLeaving(null);
              }}
            >
              Renunță la modificări
            </Button>
            <Button
              variant="primary"
              loading={saving}
              onClick={async () => {
                const next = leaving!;
                if (isEdited(tab) && (await save(tab))) {
                  setLeaving(null);
                  setTab(next);
                } else {
                  setLeaving(null);
                }
              }}
            >
              Salvează și continuă
            </Button>
          </>
        }
      >
        <p style={{ margin: 0 }}>Dacă pleci acum din secțiune, modificările se pierd. Le salvezi înainte?</p>
      </Dialog>
    </Page>
  );
}
