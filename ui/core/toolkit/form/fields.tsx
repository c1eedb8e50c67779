// Form fields: the labelled field frame and the basic controls.
import { createContext, forwardRef, useContext, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import type { InputHTMLAttributes, KeyboardEvent, ReactNode, RefObject, SelectHTMLAttributes } from 'react';
import { Icon } from '../icons';

interface FieldContextValue {
  id: string;
  describedBy?: string;
  invalid: boolean;
  required: boolean;
}

const FieldContext = createContext<FieldContextValue | null>(null);

/** The id, description and validity a control inside a `Field` should carry. */
export function useFieldControl(ownId?: string) {
  const field = useContext(FieldContext);
  const fallback = useId();
  return {
    id: ownId ?? field?.id ?? fallback,
    describedBy: field?.describedBy,
    invalid: field?.invalid ?? false,
    required: field?.required ?? false,
  };
}

export interface FieldProps {
  label?: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  required?: boolean;
  inline?: boolean;
  htmlFor?: string;
  children?: ReactNode;
  className?: string;
}

/** A label above (or beside) its control; the error text replaces the hint. */
export function Field({ label, hint, error, required = false, inline = false, htmlFor, children, className }: FieldProps) {
  const generated = useId();
  const id = htmlFor ?? generated;
  const noteId = `${id}-note`;
  const note = error ?? hint;
  const context: FieldContextValue = { id, describedBy: note != null ? noteId : undefined, invalid: error != null && error !== false, required };
  return (
    <div className={['dv-field', inline && 'dv-field--inline', className].filter(Boolean).join(' ')}>
      {label != null && (
        <label className="dv-field__label" htmlFor={id}>
          {label}
          {required && <span className="dv-field__req" aria-hidden="true"> *</span>}
        </label>
      )}
      <FieldContext.Provider value={context}>{children}</FieldContext.Provider>
      {note != null && note !== false && (
        <span id={noteId} className={error != null && error !== false ? 'dv-field__error' : 'dv-field__hint'}>{note}</span>
      )}
    </div>
  );
}

export interface InputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'prefix' | 'size'> {
  prefix?: ReactNode;
  suffix?: ReactNode;
  numeric?: boolean;
  invalid?: boolean;
  width?: number | string;
}

export const Input = forwardRef<HTMLInputElement, InputProps>(function Input(
  { prefix, suffix, numeric = false, invalid, width, id, className, disabled, style, ...rest },
  ref,
) {
  const field = useFieldControl(id);
  const isInvalid = invalid ?? field.invalid;
  const classes = ['dv-input', numeric && 'dv-input--numeric', isInvalid && 'dv-input--invalid', disabled && 'dv-input--disabled', className]
    .filter(Boolean).join(' ');
  return (
    <div className={classes} style={{ width, ...style }}>
      {prefix != null && <span className="dv-input__affix">{prefix}</span>}
      <input
        ref={ref}
        id={field.id}
        aria-invalid={isInvalid || undefined}
        aria-describedby={field.describedBy}
        aria-required={field.required || undefined}
        disabled={disabled}
        {...rest}
      />
      {suffix != null && <span className="dv-input__affix">{suffix}</span>}
    </div>
  );
});

export interface SelectOption {
  value: string;
  label: string;
  disabled?: boolean;
}

export interface SelectProps extends Omit<SelectHTMLAttributes<HTMLSelectElement>, 'onChange' | 'value'> {
  options: readonly SelectOption[];
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  invalid?: boolean;
  width?: number | string;
}

export function Select({ options, value, onChange, placeholder, invalid, width, id, disabled, ...rest }: SelectProps) {
  const field = useFieldControl(id);
  const isInvalid = invalid ?? field.invalid;
  return (
    <div className={['dv-input', 'dv-select', isInvalid && 'dv-input--invalid', disabled && 'dv-input--disabled'].filter(Boolean).join(' ')} style={{ width }}>
      <select
        id={field.id}
        value={value}
        disabled={disabled}
        aria-invalid={isInvalid || undefined}
        aria-describedby={field.describedBy}
        onChange={(e) => onChange(e.target.value)}
        {...rest}
      >
        {placeholder != null && <option value="">{placeholder}</option>}
        {options.map((o) => (
          <option key={o.value} value={o.value} disabled={o.disabled}>{o.label}</option>
        ))}
      </select>
      <span className="dv-select__chevron"><Icon name="chevronDown" size={14} /></span>
    </div>
  );
}

export interface DateFieldProps extends Omit<InputProps, 'type' | 'onChange' | 'value'> {
  value: string;
  onChange: (value: string) => void;
  min?: string;
  max?: string;
}

/** A native date input (value YYYY-MM-DD, empty for none). */
export function DateField({ value, onChange, ...rest }: DateFieldProps) {
  return <Input type="date" value={value} onChange={(e) => onChange(e.target.value)} {...rest} />;
}

export interface CheckboxProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'onChange'> {
  label?: ReactNode;
  checked: boolean;
  indeterminate?: boolean;
  onChange: (checked: boolean) => void;
}

export function Checkbox({ label, checked, indeterminate = false, onChange, id, ...rest }: CheckboxProps) {
  const ref = useRef<HTMLInputElement>(null);
  const field = useFieldControl(id);
  useEffect(() => {
    if (ref.current) ref.current.indeterminate = indeterminate;
  }, [indeterminate]);
  return (
    <label className="dv-check">
      <input
        ref={ref}
        id={field.id}
        type="checkbox"
        checked={checked}
        aria-checked={indeterminate ? 'mixed' : checked}
        onChange={(e) => onChange(e.target.checked)}
        {...rest}
      />
      {label != null && <span>{label}</span>}
    </label>
  );
}

export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label?: ReactNode;
  disabled?: boolean;
  id?: string;
  ariaLabel?: string;
}

export function Switch({ checked, onChange, label, disabled, id, ariaLabel }: SwitchProps) {
  const field = useFieldControl(id);
  return (
    <label className="dv-switch">
      <button
        type="button"
        role="switch"
        id={field.id}
        className="dv-switch__track"
        aria-checked={checked}
        aria-label={ariaLabel}
        disabled={disabled}
        onClick={() => onChange(!checked)}
      />
      {label != null && <span>{label}</span>}
    </label>
  );
}

/** Moves focus and choice with arrow keys, wrapping around; returns the new index or null. */
export function arrowStep(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  if (key === 'ArrowRight' || key === 'ArrowDown') return (index + 1) % count;
  if (key === 'ArrowLeft' || key === 'ArrowUp') return (index - 1 + count) % count;
  if (key === 'Home') return 0;
  if (key === 'End') return count - 1;
  return null;
}

export interface ChoiceOption<V extends string> {
  value: V;
  label: ReactNode;
  count?: number;
  disabled?: boolean;
}

export interface SegmentedProps<V extends string> {
  options: readonly ChoiceOption<V>[];
  value: V;
  onChange: (value: V) => void;
  ariaLabel?: string;
}

export function Segmented<V extends string>({ options, value, onChange, ariaLabel }: SegmentedProps<V>) {
  const refs = useRef<Array<HTMLButtonElement | null>>([]);
  const onKeyDown = (event: KeyboardEvent, index: number) => {
    const next = arrowStep(event.key, index, options.length);
    if (next === null) return;
    event.preventDefault();
    onChange(options[next].value);
    refs.current[next]?.focus();
  };
  return (
    <div className="dv-segmented" role="radiogroup" aria-label={ariaLabel}>
      {options.map((o, i) => {
        const on = o.value === value;
        return (
          <button
            key={o.value}
            ref={(el) => { refs.current[i] = el; }}
            type="button"
            role="radio"
            aria-checked={on}
            tabIndex={on ? 0 : -1}
            disabled={o.disabled}
            className="dv-segmented__opt"
            onClick={() => onChange(o.value)}
            onKeyDown={(e) => onKeyDown(e, i)}
          >
            {o.label}
          </button>
        );
      })}
    </div>
  );
}

export interface TabsProps<V extends string> {
  tabs: readonly ChoiceOption<V>[];
  value: V;
  onChange: (value: V) => void;
  ariaLabel?: string;
  idPrefix?: string;
}

/** Which ends of a scrolled strip hide tabs. */
function useOverflowEdges(strip: RefObject<HTMLDivElement | null>, count: number) {
  const [edges, setEdges] = useState({ start: false, end: false });
  useLayoutEffect(() => {
    const el = strip.current;
    if (!el) return;
    const update = () => {
      const start = el.scrollLeft > 1;
      const end = el.scrollLeft + el.clientWidth < el.scrollWidth - 1;
      setEdges((e) => (e.start === start && e.end === end ? e : { start, end }));
    };
    update();
    el.addEventListener('scroll', update, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    observer?.observe(el);
    return () => {
      el.removeEventListener('scroll', update);
      observer?.disconnect();
    };
  }, [strip, count]);
  return edges;
}

/** A row of tabs. When they do not fit, the strip scrolls sideways, the selected tab is kept in view, and each
 *  end that hides tabs fades out under an arrow that scrolls it in, so a hidden tab always has a cue. */
export function Tabs<V extends string>({ tabs, value, onChange, ariaLabel, idPrefix }: TabsProps<V>) {
  const refs = useRef<Array<HTMLButtonElement | null>>([]);
  const strip = useRef<HTMLDivElement>(null);
  const edges = useOverflowEdges(strip, tabs.length);
  const selected = tabs.findIndex((t) => t.value === value);

  // The selected tab comes fully into view, with a little of its neighbour to show the strip goes on.
  useEffect(() => {
    const el = strip.current;
    const tab = refs.current[selected];
    if (!el || !tab) return;
    const margin = 32;
    if (tab.offsetLeft < el.scrollLeft) el.scrollLeft = Math.max(0, tab.offsetLeft - margin);
    else if (tab.offsetLeft + tab.offsetWidth > el.scrollLeft + el.clientWidth) {
      el.scrollLeft = tab.offsetLeft + tab.offsetWidth - el.clientWidth + margin;
    }
  }, [selected]);

  const scrollStrip = (direction: 1 | -1) => {
    const el = strip.current;
    if (el) el.scrollBy({ left: direction * Math.max(80, el.clientWidth * 0.6), behavior: 'smooth' });
  };
  const onKeyDown = (event: KeyboardEvent, index: number) => {
    const next = arrowStep(event.key, index, tabs.length);
    if (next === null) return;
    event.preventDefault();
    onChange(tabs[next].value);
    refs.current[next]?.focus();
  };
  return (
    <div className={['dv-tabs-frame', edges.start && 'has-start', edges.end && 'has-end'].filter(Boolean).join(' ')}>
      <div className="dv-tabs" role="tablist" aria-label={ariaLabel} ref={strip}>
        {tabs.map((t, i) => {
          const on = t.value === value;
          return (
            <button
              key={t.value}
              ref={(el) => { refs.current[i] = el; }}
              type="button"
              role="tab"
              id={idPrefix ? `${idPrefix}-tab-${t.value}` : undefined}
              aria-controls={idPrefix ? `${idPrefix}-panel-${t.value}` : undefined}
              aria-selected={on}
              tabIndex={on ? 0 : -1}
              disabled={t.disabled}
              className="dv-tab"
              onClick={() => onChange(t.value)}
              onKeyDown={(e) => onKeyDown(e, i)}
            >
              {t.label}
              {t.count != null && <span className="dv-tab__count">{t.count}</span>}
            </button>
          );
        })}
      </div>
      {/* Pointer helpers only: the keyboard moves between tabs with the arrow keys, which scroll as well. */}
      {edges.start && (
        <button type="button" className="dv-tabs__more dv-tabs__more--start" tabIndex={-1} aria-hidden="true" title="Filele dinainte" onClick={() => scrollStrip(-1)}>
          <Icon name="chevronLeft" size={16} />
        </button>
      )}
      {edges.end && (
        <button type="button" className="dv-tabs__more dv-tabs__more--end" tabIndex={-1} aria-hidden="true" title="Mai multe file" onClick={() => scrollStrip(1)}>
          <Icon name="chevronRight" size={16} />
        </button>
      )}
    </div>
  );
}
