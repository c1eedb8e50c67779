// Root of the interface: session restore, then the router with the public and protected routes.
import { Suspense } from 'react';
import { BrowserRouter, Navigate, Route, Routes } from 'react-router-dom';
import { SessionGate, publicRoutes } from '../auth';
import { GuardedScreen, ProtectedLayout } from './ProtectedRoute';
import { PROTECTED_ROUTES } from './routeTable';
import { displayPreferences } from './stores/displayPreferences';

displayPreferences.reload();

export default function App() {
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

