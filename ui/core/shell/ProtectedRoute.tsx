// The protected-route wrapper (authentication, privacy consent) and the per-route role guard.
import { Suspense } from 'react';
import { Navigate, useLocation, useNavigate } from 'react-router-dom';
import { session } from '../api';
import { Button, Page, SkeletonCard } from '../toolkit';
import { REFUSAL_BUTTON, REFUSAL_TEXT, REFUSAL_TITLE, guardAllows } from './catalogue/guard';
import { Shell } from './Shell';
import { screenComponent } from './screenModules';
import { useAppContext } from './stores/appContext';
import { usePermissions } from './stores/permissions';

export function ProtectedLayout() {
  const ctx = useAppContext();
  if (!session.token || !ctx.user) return <Navigate to="/login" replace />;
  if (ctx.user.privacy_accepted === false) return <Navigate to="/privacy-consent" replace />;
  return <Shell />;
}

export function AccessRefused() {
  const navigate = useNavigate();
  return (
    <Page>
      <div className="dv-shell-refusal" role="alert">
        <h1 className="dv-shell-refusal__title">{REFUSAL_TITLE}</h1>
        <p className="dv-shell-refusal__text">{REFUSAL_TEXT}</p>
        <Button onClick={() => navigate('/dashboard', { replace: true })}>{REFUSAL_BUTTON}</Button>
      </div>
    </Page>
  );
}

/** The screen of a route, when the guard allows it, re-created whenever the association or apartment changes. */
export function GuardedScreen({ screen }: { screen: string }) {
  const { pathname } = useLocation();
  const ctx = useAppContext();
  const perms = usePermissions();
  const bound = perms.snapshot.tenantId !== null;
  // Until the first snapshot of this association arrives, the item conditions are unknown: wait rather than
  // start a screen that may be refused a moment later.
  if (ctx.tenantId && perms.settledKey !== ctx.tenantId) return <SkeletonCard />;
  if (!guardAllows(pathname, { gate: perms.gate, snapshotHasTenant: bound })) return <AccessRefused />;
  const Screen = screenComponent(screen);
  const key = `${ctx.tenantId ?? '-'}:${ctx.apartmentId ?? '-'}`;
  return (
    <Suspense fallback={<SkeletonCard />}>
      <Screen key={key} />
    </Suspense>
  );
}
