// The frame of every account screen: a centred card on a calm background with the logo.
import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import './auth.css';

export function AuthLogo({ large }: { large?: boolean }) {
  return (
    <div className={large ? 'dv-auth-logo dv-auth-logo--large' : 'dv-auth-logo'} aria-label="DomusVera">
      <svg viewBox="0 0 40 40" width={large ? 56 : 34} height={large ? 56 : 34} aria-hidden="true">
        <rect width="40" height="40" rx="10" fill="var(--brand)" />
        <path d="M9 19.5 20 10l11 9.5V30a1 1 0 0 1-1 1h-6.5v-7h-7v7H10a1 1 0 0 1-1-1z" fill="var(--text-on-brand)" />
      </svg>
      {!large && (
        <span className="dv-auth-logo__word">
          Domus<strong>Vera</strong>
        </span>
      )}
    </div>
  );
}

export function AuthShell({ children, bare, footer }: { children?: ReactNode; bare?: boolean; footer?: ReactNode }) {
  return (
    <main className={bare ? 'dv-auth dv-auth--bare' : 'dv-auth'}>
      {bare ? (
        children
      ) : (
        <div className="dv-auth__column">
          <AuthLogo />
          {children}
          {footer}
        </div>
      )}
    </main>
  );
}

export function AuthCard({ title, subtitle, icon, children }: { title: string; subtitle?: ReactNode; icon?: ReactNode; children?: ReactNode }) {
  return (
    <section className="dv-auth-card" aria-labelledby="dv-auth-title">
      <header className="dv-auth-card__head">
        {icon}
        <h1 id="dv-auth-title" className="dv-auth-card__title">
          {title}
        </h1>
        {subtitle && <p className="dv-auth-card__subtitle">{subtitle}</p>}
      </header>
      {children}
    </section>
  );
}

/** A form whose submit is ignored while one is running. */
export function AuthForm({ busy, onSubmit, children }: { busy: boolean; onSubmit: () => void; children?: ReactNode }) {
  return (
    <form
      className="dv-auth-form"
      noValidate
      aria-busy={busy}
      onSubmit={(e: FormEvent) => {
        e.preventDefault();
        if (!busy) onSubmit();
      }}
    >
      {children}
    </form>
  );
}

export interface FieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  error?: string | null;
  hint?: string;
  type?: string;
  placeholder?: string;
  autoComplete?: string;
  inputMode?: 'numeric' | 'email' | 'text' | 'url';
  disabled?: boolean;
  autoFocus?: boolean;
  name?: string;
  trailing?: ReactNode;
}

let fieldSeq = 0;

export function Field(p: FieldProps) {
  const [id] = useState(() => `dv-auth-f${++fieldSeq}`);
  const describedBy = p.error ? `${id}-err` : p.hint ? `${id}-hint` : undefined;
  return (
    <div className="dv-field">
      <label className="dv-field__label" htmlFor={id}>
        {p.label}
      </label>
      <div className={`dv-input${p.error ? ' dv-input--invalid' : ''}${p.disabled ? ' dv-input--disabled' : ''}`}>
        <input
          id={id}
          name={p.name}
          type={p.type ?? 'text'}
          value={p.value}
          placeholder={p.placeholder}
          autoComplete={p.autoComplete}
          inputMode={p.inputMode}
          disabled={p.disabled}
          autoFocus={p.autoFocus}
          aria-invalid={p.error ? true : undefined}
          aria-describedby={describedBy}
          onChange={(e) => p.onChange(e.target.value)}
        />
        {p.trailing}
      </div>
      {p.error ? (
        <span id={`${id}-err`} className="dv-field__error" role="alert">
          {p.error}
        </span>
      ) : p.hint ? (
        <span id={`${id}-hint`} className="dv-field__hint">
          {p.hint}
        </span>
      ) : null}
    </div>
  );
}

export function PasswordField(p: Omit<FieldProps, 'type' | 'trailing'>) {
  const [shown, setShown] = useState(false);
  return (
    <Field
      {...p}
      type={shown ? 'text' : 'password'}
      trailing={
        <button
          type="button"
          className="dv-auth-reveal"
          aria-pressed={shown}
          onClick={() => setShown((s) => !s)}
          title={shown ? 'Ascunde parola' : 'Arată parola'}
        >
          {shown ? 'Ascunde parola' : 'Arată parola'}
        </button>
      }
    />
  );
}

export function SubmitButton({ busy, label, busyLabel, disabled }: { busy: boolean; label: string; busyLabel: string; disabled?: boolean }) {
  return (
    <button type="submit" className="dv-btn dv-btn--primary dv-btn--lg dv-auth-submit" disabled={busy || disabled} aria-busy={busy}>
      {busy && <span className="dv-auth-spinner" aria-hidden="true" />}
      {busy ? busyLabel : label}
    </button>
  );
}

/** The error block under a form. */
export function FormError({ children }: { children?: ReactNode }) {
  if (!children) return null;
  return (
    <div className="dv-inline dv-inline--danger dv-auth-error" role="alert">
      <div>{children}</div>
    </div>
  );
}

export function Notice({ children }: { children?: ReactNode }) {
  return (
    <div className="dv-inline dv-inline--info dv-auth-notice" role="status">
      <div>{children}</div>
    </div>
  );
}

// ---- theme toggle (reads and writes the same stored preference as the shell)

function currentTheme(): 'light' | 'dark' {
  return document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light';
}

export function ThemeToggle() {
  const [theme, setTheme] = useState(currentTheme);
  useEffect(() => {
    const observer = new MutationObserver(() => setTheme(currentTheme()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
    return () => observer.disconnect();
  }, []);
  const toggle = () => {
    const next = theme === 'dark' ? 'light' : 'dark';
    document.documentElement.setAttribute('data-theme', next);
    try {
      window.localStorage.setItem('domusvera.theme', next);
    } catch {
      /* the choice then lasts only for this visit */
    }
    setTheme(next);
  };
  return (
    <button type="button" className="dv-btn dv-btn--ghost dv-btn--sm dv-auth-theme" onClick={toggle}>
      {theme === 'dark' ? '☀︎ Temă luminoasă' : '☾ Temă întunecată'}
    </button>
  );
}
