// The search box of list screens: Escape clears it, the clear button empties it and keeps the focus.
import { useRef } from 'react';
import type { ReactNode } from 'react';
import { Icon } from '../icons';
import { Kbd } from '../layout/layout';

export interface SearchFieldProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  /** Without one, the field is as wide as its placeholder needs (at least 260 px), never wider than its row. */
  width?: number | string;
  ariaLabel?: string;
  /** Shown at the right while the field is empty, e.g. the key that focuses it. */
  shortcutHint?: ReactNode;
  autoFocus?: boolean;
}

export function SearchField({ value, onChange, placeholder = 'Caută…', width, ariaLabel, shortcutHint, autoFocus }: SearchFieldProps) {
  const input = useRef<HTMLInputElement>(null);
  // One "ch" (the width of a zero) is wider than the average letter, so the placeholder always fits; the
  // icon, the paddings and the shortcut key take the rest.
  const fitted = `max(260px, calc(${placeholder.length}ch + ${shortcutHint != null ? 84 : 52}px))`;
  return (
    <div className="dv-input dv-search" style={{ width: width ?? fitted, maxWidth: '100%' }}>
      <span className="dv-search__icon"><Icon name="search" size={15} /></span>
      <input
        ref={input}
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={ariaLabel ?? placeholder}
        autoFocus={autoFocus}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Escape' && value !== '') {
            e.preventDefault();
            e.stopPropagation();
            onChange('');
          }
        }}
      />
      {value !== '' ? (
        <button
          type="button"
          className="dv-search__clear"
          aria-label="Șterge căutarea"
          title="Șterge căutarea"
          onClick={() => { onChange(''); input.current?.focus(); }}
        >
          <Icon name="close" size={14} />
        </button>
      ) : (
        shortcutHint != null && <span className="dv-search__kbd"><Kbd>{shortcutHint}</Kbd></span>
      )}
    </div>
  );
}
