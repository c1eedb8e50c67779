// Display preferences (theme, density, text scale, high contrast) read from local storage and applied to <html>.
import { createStore, readStorage, useStore, writeStorage } from './store';

export type ThemeChoice = 'light' | 'dark' | 'system';
export type Density = 'comfortable' | 'compact';

export interface DisplayPreferences {
  theme: ThemeChoice;
  /** The theme in effect: the choice, or the platform's preference for "system". */
  effectiveTheme: 'light' | 'dark';
  density: Density;
  textScale: number;
  highContrast: boolean;
}

export const KEYS = {
  theme: 'domusvera.theme',
  density: 'domusvera.density',
  textScale: 'domusvera.textScale',
  highContrast: 'domusvera.highContrast',
} as const;

const TEXT_SCALES = [0.9, 1, 1.1, 1.2];

export function readTheme(raw: string | null): ThemeChoice {
  return raw === 'light' || raw === 'dark' ? raw : 'system';
}

export function readDensity(raw: string | null): Density {
  return raw === 'compact' ? 'compact' : 'comfortable';
}

export function readTextScale(raw: string | null): number {
  const n = raw === null || raw.trim() === '' ? NaN : Number(raw);
  return TEXT_SCALES.includes(n) ? n : 1;
}

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return false;
  }
}

function readAll(): DisplayPreferences {
  const theme = readTheme(readStorage('local', KEYS.theme));
  return {
    theme,
    effectiveTheme: theme === 'system' ? (systemPrefersDark() ? 'dark' : 'light') : theme,
    density: readDensity(readStorage('local', KEYS.density)),
    textScale: readTextScale(readStorage('local', KEYS.textScale)),
    highContrast: readStorage('local', KEYS.highContrast) === '1',
  };
}

const store = createStore<DisplayPreferences>(readAll());

export function applyToDocument(p: DisplayPreferences, root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', p.effectiveTheme);
  root.setAttribute('data-density', p.density);
  if (p.highContrast) root.setAttribute('data-contrast', 'high');
  else root.removeAttribute('data-contrast');
  root.style.setProperty('--text-scale', String(p.textScale));
  root.style.colorScheme = p.effectiveTheme;
}

let mediaWired = false;
function followSystem(): void {
  if (mediaWired) return;
  mediaWired = true;
  try {
    window.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
      if (store.get().theme === 'system') displayPreferences.reload();
    });
  } catch {
    /* no media queries: the stored choice stays */
  }
}

export const displayPreferences = {
  get: store.get,
  subscribe: store.subscribe,

  /** Reads storage again and applies the result; the shell calls it once at start. */
  reload(): void {
    store.set(readAll());
    applyToDocument(store.get());
    followSystem();
  },

  setTheme(choice: ThemeChoice): void {
    writeStorage('local', KEYS.theme, choice === 'system' ? null : choice);
    displayPreferences.reload();
  },

  /** Ctrl+Shift+D and the sidebar toggle: light ↔ dark, starting from the theme in effect. */
  toggleTheme(): void {
    displayPreferences.setTheme(store.get().effectiveTheme === 'dark' ? 'light' : 'dark');
  },
};

export function useDisplayPreferences(): DisplayPreferences {
  return useStore(store);
}
