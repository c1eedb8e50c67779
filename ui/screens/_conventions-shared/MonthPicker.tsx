// A month chosen with a month select and a year select, as "YYYY-MM".
import { MONTH_NAMES } from '../../core/format';
import { useId } from 'react';
import { Select, useFieldControl } from '../../core/toolkit';
import { yearsAround } from './conventions.logic';

const MONTHS = MONTH_NAMES.map((name, i) => ({ value: String(i + 1).padStart(2, '0'), label: name }));

export function MonthPicker({ value, onChange, label, disabled }: { value: string; onChange: (v: string) => void; label: string; disabled?: boolean }) {
  // The month select takes the surrounding field's id (its label points there); the year has its own.
  const field = useFieldControl();
  const yearId = useId();
  const [year, month] = value.split('-');
  const current = new Date().getFullYear();
  const years = yearsAround(current, Number(year) || null).map((y) => ({ value: String(y), label: String(y) }));
  return (
    <div className="cv-month" role="group" aria-label={label}>
      <Select id={field.id} aria-label={`${label}: luna`} options={MONTHS} value={month ?? '01'} disabled={disabled} onChange={(m) => onChange(`${year}-${m}`)} />
      <Select id={yearId} aria-label={`${label}: anul`} options={years} value={year ?? String(current)} disabled={disabled} onChange={(y) => onChange(`${y}-${month}`)} width={104} />
    </div>
  );
}
