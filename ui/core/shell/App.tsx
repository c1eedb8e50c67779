// Root of the interface: session restore, then the router with the public and protected routes.
import { Suspense, useEffect } from 'react';
import { BrowserRouter, Navigate, Route, Routes } from 'react-router-dom';
import { SessionGate, publicRoutes } from '../auth';
import { GuardedScreen, ProtectedLayout } from './ProtectedRoute';
import { PROTECTED_ROUTES } from './routeTable';
import { displayPreferences } from './stores/displayPreferences';

displayPreferences.reload();

/** Once the interface has mounted: on the next frame the start document's splash fades out, then goes. */
export function dismissSplash(): void {
  requestAnimationFrame(() => {
    const splash = document.getElementById('splash');
    if (!splash) return;
    splash.classList.add('out');
    window.setTimeout(() => splash.remove(), 260);
  });
}

export default function App() {
  useEffect(dismissSplash, []);
  return (
    <BrowserRouter>
      <SessionGate>
        <Routes>
          {publicRoutes.map(({ path, Component }) => (
            <Route
              key={path}
              path={path}
              element={
                <Suspense fallback={null}>
                  <Component />
                </Suspense>
              }
            />
          ))}
          <Route element={<ProtectedLayout />}>
            {PROTECTED_ROUTES.map(({ path, screen }) => (
              <Route key={path} path={`${path}/*`} element={<GuardedScreen screen={screen} />} />
            ))}
            <Route path="*" element={<Navigate to="/dashboard" replace />} />
          </Route>
        </Routes>
      </SessionGate>
    </BrowserRouter>
  );
}

