// Start-up: mount the shell into #root and take the splash away once mounted.
import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import App from './core/shell/App';
import { hideSplash } from './core/host/splash';

function SplashExit() {
  useEffect(() => hideSplash(), []);
  return null;
}

const root = document.getElementById('root');
if (!root) throw new Error('Lipsește #root din index.html');

createRoot(root).render(
  <>
    <App />
    <SplashExit />
  </>,
);
