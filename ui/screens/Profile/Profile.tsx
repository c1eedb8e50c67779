// "Setările mele": the signed-in user's own screen, one tab per concern.
import { useSearchParams } from 'react-router-dom';
import { useLoad } from '../../core/data';
import { ErrorState, Page, PageHeader, SkeletonForm, Tabs } from '../../core/toolkit';
import { AboutTab } from './AboutTab';
import { AccountTab } from './AccountTab';
import { AppearanceTab } from './AppearanceTab';
import { NotificationsTab } from './NotificationsTab';
import { SecurityTab } from './SecurityTab';
import { SlipsTab } from './SlipsTab';
import { fetchMe } from './profile.data';
import './profile.css';

type Tab = 'account' | 'security' | 'notifications' | 'slips' | 'appearance' | 'about';

const TABS: { value: Tab; label: string }[] = [
  { value: 'account', label: 'Cont' },
  { value: 'security', label: 'Securitate' },
  { value: 'notifications', label: 'Notificări' },
  { value: 'slips', label: 'Fluturași' },
  { value: 'appearance', label: 'Aspect' },
  { value: 'about', label: 'Despre' },
];

function tabFrom(value: string | null): Tab {
  return TABS.some((t) => t.value === value) ? (value as Tab) : 'account';
}

export default function Profile() {
  const [params, setParams] = useSearchParams();
  const tab = tabFrom(params.get('tab'));
  const me = useLoad((signal) => fetchMe(signal), []);

  const selectTab = (next: Tab) => {
    const p = new URLSearchParams(params);
    if (next === 'account') p.delete('tab');
    else p.set('tab', next);
    setParams(p, { replace: true });
  };

  const user = me.data?.user;
  const subtitle = user ? [user.name, user.email].filter(Boolean).join(' · ') : 'Contul, securitatea și preferințele tale.';

  return (
    <Page className="dv-profile">
      <PageHeader title="Setările mele" subtitle={subtitle} />
      <Tabs tabs={TABS} value={tab} onChange={selectTab} ariaLabel="Secțiunile setărilor" idPrefix="profile" />
      <div className="dv-profile__body" role="tabpanel" id={`profile-panel-${tab}`} aria-labelledby={`profile-tab-${tab}`}>
        {tab === 'appearance' ? (
          <AppearanceTab />
        ) : tab === 'notifications' ? (
          <NotificationsTab />
        ) : tab === 'slips' ? (
          <SlipsTab />
        ) : me.status === 'loading' ? (
          <SkeletonForm />
        ) : me.status === 'error' || !me.data ? (
          <ErrorState error={me.error} onRetry={me.reload} />
        ) : tab === 'account' ? (
          <AccountTab me={me.data} reload={me.reload} />
        ) : tab === 'security' ? (
          <SecurityTab me={me.data} reload={me.reload} />
        ) : (
          <AboutTab me={me.data} />
        )}
      </div>
    </Page>
  );
}
