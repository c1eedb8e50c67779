// The amount input of every form: keeps the text as typed, reads it with parseAmount on
// leaving or Enter, and rewrites it with formatMoney once it is a valid amount.
import { useEffect, useRef, useState } from 'react';
import type { FocusEvent, KeyboardEvent } from 'react';
import { formatMoney, parseAmount } from '../../format';
import { Input } from './fields';
import type { InputProps } from './fields';

export interface MoneyFieldProps extends Omit<InputProps, 'value' | 'onChange' | 'type' | 'numeric'> {
  value: number | null;
  /** Called with the read amount, or null for an empty field; never for unreadable text. */
  onChange: (value: number | null) => void;
  /** Reports whether the typed text is currently unreadable. */
  onValidityChange?: (invalid: boolean) => void;
  unit?: string;
}

function shown(value: number | null): string {
  return value == null ? '' : formatMoney(value);
}

export function MoneyField({ value, onChange, onValidityChange, unit = 'lei', invalid, onBlur, onFocus, onKeyDown, placeholder = '0,00', ...rest }: MoneyFieldProps) {
  const [text, setText] = useState(() => shown(value));
  const [bad, setBad] = useState(false);
  const editing = useRef(false);

  // Outside changes of the value show up only while the user is not typing.
  useEffect(() => {
    if (!editing.current && !bad) setText(shown(value));
  }, [value, bad]);

  const markBad = (next: boolean) => {
    setBad(next);
    onValidityChange?.(next);
  };

  const commit = () => {
    const trimmed = text.trim();
    if (trimmed === '') {
      markBad(false);
      setText('');
      onChange(null);
      return;
    }
    const amount = parseAmount(trimmed);
    if (amount === null) {
      markBad(true);
      return;
    }
    markBad(false);
    setText(formatMoney(amount));
    onChange(amount);
  };

  return (
    <Input
      {...rest}
      type="text"
      numeric
      inputMode="decimal"
      autoComplete="off"
      placeholder={placeholder}
      suffix={unit || undefined}
      invalid={invalid || bad || undefined}
      value={text}
      onFocus={(e: FocusEvent<HTMLInputElement>) => { editing.current = true; onFocus?.(e); }}
      onChange={(e) => { editing.current = true; setText(e.target.value); }}
      onBlur={(e: FocusEvent<HTMLInputElement>) => { editing.current = false; commit(); onBlur?.(e); }}
      onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
        if (e.key === 'Enter') commit();
        onKeyDown?.(e);
      }}
    />
  );
}
