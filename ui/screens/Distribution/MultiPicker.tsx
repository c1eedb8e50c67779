// The apartment multi-picker of the line editor and the invoice settings: a
// search, "Toate cele afișate", "Niciunul", the checkboxes and the count.
import { useMemo, useState } from 'react';
import { pluralRo } from '../../core/format';
import { Button, Checkbox, Input } from '../../core/toolkit';
import type { ApartmentRef } from './refs';

export function MultiPicker({ apartments, value, onChange }: { apartments: ApartmentRef[]; value: string[]; onChange: (ids: string[]) => void }) {
  const [query, setQuery] = useState('');
  const shown = useMemo(() => {
    const q = query.trim().toLowerCase();
    return q ? apartments.filter((a) => a.search.includes(q)) : apartments;
  }, [apartments, query]);
  const chosen = new Set(value);
  const n = value.length;
  return (
    <div className="ds-picker">
      <div className="ds-picker__bar">
        <Input value={query} onChange={(e) => setQuery(e.target.value)} placeholder="Caută după număr sau scară…" aria-label="Caută apartament" />
        <Button size="sm" variant="ghost" onClick={() => onChange([...new Set([...value, ...shown.map((a) => a.id)])])}>Toate cele afișate</Button>
        <Button size="sm" variant="ghost" onClick={() => onChange([])}>Niciunul</Button>
      </div>
      <div className="ds-picker__list">
        {shown.length === 0 && <p className="ds-dim">Niciun apartament nu se potrivește.</p>}
        {shown.map((a) => (
          <div key={a.id} className="ds-picker__item">
            <Checkbox
              checked={chosen.has(a.id)}
              onChange={(on) => onChange(on ? [...value, a.id] : value.filter((x) => x !== a.id))}
              label={<>Ap. {a.number} <span className="ds-dim">{a.area}</span></>}
            />
          </div>
        ))}
      </div>
      <p className="ds-dim">{n} {pluralRo(n, 'apartament ales', 'apartamente alese', 'de apartamente alese')}</p>
    </div>
  );
}
