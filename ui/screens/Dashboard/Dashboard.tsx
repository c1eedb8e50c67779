// The home screen (/dashboard, "Acasă"): the administrator's view for the roles that see the
// administration menu, the resident's view for everybody else and for an administrator refused with 403.
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError } from '../../core/api';
import { isDashboardDirty, onDataChanged, takeDashboardDirty } from '../../core/api/changes';
import { useLoad } from '../../core/data';
import { isLetterShortcut } from '../../core/format';
import { permissions, useAppContext } from '../../core/shell/stores';
import { Button, EmptyState, ErrorState, Icon, Kbd, Page, PageHeader, SkeletonCards } from '../../core/toolkit';
import { AdminView } from './AdminView';
import { fetchAdminSummary, fetchResidentSummary } from './dashboard.data';
import { isEmptyAssociation, readAdminSummary, readResidentSummary, type AdminSummary, type ResidentSummary } from './dashboard.logic';
import { ResidentView } from './ResidentView';
import './dashboard.css';

type Summary = { kind: 'admin'; admin: AdminSummary } | { kind: 'resident'; resident: ResidentSummary };

export default function Dashboard() {
  const { tenant, tenantId, apartmentId, apartment } = useAppContext();
  // Set by "Reîmprospătează" and by a change elsewhere; read (and cleared) by the next summary read.
  const wantFresh = useRef(false);
  // Bumped with every read of the summary, so the analyses and the checklist read again with it.
  const [version, setVersion] = useState(0);

  const summary = useLoad<Summary>(
    async (signal) => {
      await permissions.ensure();
      const fresh = takeDashboardDirty() || wantFresh.current;
      wantFresh.current = false;
      if (permissions.canSeeAdminMenu()) {
        try {
          return { kind: 'admin', admin: readAdminSummary(await fetchAdminSummary(fresh, signal)) };
        } catch (error) {
          if (!(error instanceof ApiError && error.status === 403)) throw error;
        }
      }
      return { kind: 'resident', resident: readResidentSummary(await fetchResidentSummary(apartmentId, signal)) };
    },
    [tenantId, apartmentId],
  );
  const { reload } = summary;

  const refresh = useCallback(() => {
    wantFresh.current = true;
    setVersion((v) => v + 1);
    reload();
  }, [reload]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isLetterShortcut(e, 'r')) {
        e.preventDefault();
        refresh();
      }
    };
    // A save elsewhere or a return to the window reads again only when something was written.
    const whenDirty = () => {
      if (document.visibilityState === 'visible' && isDashboardDirty()) refresh();
    };
    window.addEventListener('keydown', onKey);
    document.addEventListener('visibilitychange', whenDirty);
    window.addEventListener('focus', whenDirty);
    const stop = onDataChanged(whenDirty);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('visibilitychange', whenDirty);
      window.removeEventListener('focus', whenDirty);
      stop();
    };
  }, [refresh]);

  const data = summary.data;
  const label = data?.kind === 'admin' ? data.admin.periodLabel : null;
  const number = data?.kind === 'resident' ? data.resident.apartmentNumber ?? apartment?.number ?? null : null;
  const subtitle = [tenant?.name, label ? `luna de lucru: ${label}` : null, number ? `apartamentul ${number}` : null].filter(Boolean).join(' · ');

  return (
    <Page>
      <PageHeader
        title="Acasă"
        subtitle={subtitle || undefined}
        actions={
          <Button icon={<Icon name="refresh" />} onClick={refresh} loading={summary.loading && data !== undefined} title="Reîmprospătează (R)">
            Reîmprospătează <Kbd>R</Kbd>
          </Button>
        }
      />
      {summary.status === 'error' && !data ? (
        <ErrorState title="Nu am putut încărca panoul" error={summary.error} onRetry={refresh} />
      ) : !data ? (
        <div aria-busy="true">
          <SkeletonCards count={8} min={220} />
        </div>
      ) : data.kind === 'admin' ? (
        isEmptyAssociation(data.admin) ? (
          <EmptyState
            title="Asociația nu are încă date"
            description="Adaugă apartamentele și introdu prima factură de furnizor. Pe măsură ce apar date, aici se strâng lucrurile care cer atenție și cifrele lunii."
          />
        ) : (
          <AdminView summary={data.admin} version={version} tenant={tenantId} />
        )
      ) : (
        <ResidentView summary={data.resident} apartmentId={data.resident.apartmentId ?? apartmentId} version={version} />
      )}
    </Page>
  );
}
