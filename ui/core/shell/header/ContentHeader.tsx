// The header of the content area: page title (group › label), the month named in the address, the demo tag,
// and, inside the desktop host, the offline banner.
import { useEffect, useState } from 'react';
import { useLocation } from 'react-router-dom';
import { formatPeriod } from '../../format/dates';
import { isDesktopHost } from '../../host';
import { NotificationBell } from '../../notifications';
import { Icon, IconButton } from '../../toolkit';
import { featureForRoute } from '../catalogue/access';
import { groupLabel } from '../catalogue/catalogue';
import { PROFILE_TITLE } from '../routeTable';
import { useAppContext } from '../stores/appContext';
import { parsePeriodQuery } from '../stores/workPeriod';
import { isDemoSlug } from '../sidebar/sidebar.logic';

export interface HeaderTitle {
  group: string | null;
  label: string;
  period: string | null;
}

export function headerTitle(pathname: string, search: string): HeaderTitle {
  const path = pathname.replace(/\/+$/, '') || '/';
  const period = parsePeriodQuery(search);
  const periodText = period ? formatPeriod(period.year, period.month) : null;
  if (path === '/profile' || path.startsWith('/profile/')) return { group: null, label: PROFILE_TITLE, period: periodText };
  const item = featureForRoute(path);
  if (!item) return { group: null, label: '', period: periodText };
  return { group: item.group === 'principal' ? null : groupLabel(item.group), label: item.label, period: periodText };
}

function useOnline(): boolean {
  const [online, setOnline] = useState(() => navigator.onLine);
  useEffect(() => {
    const update = () => setOnline(navigator.onLine);
    window.addEventListener('online', update);
    window.addEventListener('offline', update);
    return () => {
      window.removeEventListener('online', update);
      window.removeEventListener('offline', update);
    };
  }, []);
  return online;
}

interface Props {
  narrow: boolean;
  drawerOpen: boolean;
  onToggleDrawer: () => void;
}

export function ContentHeader({ narrow, drawerOpen, onToggleDrawer }: Props) {
  const { pathname, search } = useLocation();
  const ctx = useAppContext();
  const online = useOnline();
  const title = headerTitle(pathname, search);
  const demo = isDemoSlug(ctx.tenant?.slug);
  return (
    <>
      <header className="dv-topbar">
        {narrow && (
          <IconButton
            icon={<Icon name={drawerOpen ? 'close' : 'more'} size={18} />}
            label={drawerOpen ? 'Închide meniul' : 'Deschide meniul'}
            aria-expanded={drawerOpen}
            onClick={onToggleDrawer}
          />
        )}
        <div className="dv-topbar__title" data-testid="page-title">
          {title.group && (
            <>
              <span className="dv-topbar__group">{title.group}</span>
              <span className="dv-topbar__sep" aria-hidden="true">
                ›
              </span>
            </>
          )}
          <span className="dv-topbar__label">{title.label}</span>
          {title.period && <span className="dv-topbar__period">{title.period}</span>}
        </div>
        {demo && <span className="dv-topbar__demo">demo</span>}
        <NotificationBell />
      </header>
      {isDesktopHost() && !online && (
        <div className="dv-offline" role="status">
          Nu ai conexiune la internet — DomusVera lucrează cu datele din cloud.
        </div>
      )}
    </>
  );
}
