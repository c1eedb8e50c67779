// The apartment picker of the area fields: chosen apartments as removable chips,
// a search over number and area, and at most 200 checkboxes.
import { useMemo, useState } from 'react';
import { Button, Checkbox, SearchField } from '../../core/toolkit';
import { apartmentOptionLabel, pickerMatches, PICKER_LIMIT, toggleId, type CatalogueApartment } from './catalogue';
import './distribution-shared.css';

export interface ApartmentPickerProps {
  apartments: CatalogueApartment[];
  /** Staircases whose apartments are offered; empty offers all. */
  staircaseIds: string[];
  value: string[];
  onChange: (ids: string[]) => void;
  ariaLabel?: string;
  disabled?: boolean;
}

export function ApartmentPicker({ apartments, staircaseIds, value, onChange, ariaLabel, disabled }: ApartmentPickerProps) {
  const [query, setQuery] = useState('');
  const { shown, total } = useMemo(() => pickerMatches(apartments, staircaseIds, query), [apartments, staircaseIds, query]);
  const byId = useMemo(() => new Map(apartments.map((a) => [a.id, a])), [apartments]);
  const chosen = new Set(value);

  return (
    <div className="dvs-picker" role="group" aria-label={ariaLabel}>
      {value.length > 0 && (
        <div className="dvs-picker__chips">
          {value.map((id) => {
            const number = byId.get(id)?.number ?? id;
            return (
              <span key={id} className="dvs-chip">
                Ap. {number}
                <button
                  type="button"
                  className="dvs-chip__remove"
                  aria-label={`Scoate apartamentul ${number}`}
                  onClick={() => onChange(value.filter((x) => x !== id))}
                  disabled={disabled}
                >
                  ×
                </button>
              </span>
            );
          })}
          <Button size="sm" variant="ghost" onClick={() => onChange([])} disabled={disabled}>Șterge selecția</Button>
        </div>
      )}
      <SearchField value={query} onChange={setQuery} placeholder="Caută după număr, bloc sau scară" width="100%" />
      <div className="dvs-picker__list">
        {shown.length === 0 ? (
          <p className="dvs-picker__note">Niciun apartament nu se potrivește.</p>
        ) : (
          shown.map((a) => (
            <Checkbox
              key={a.id}
              checked={chosen.has(a.id)}
              onChange={() => onChange(toggleId(value, a.id))}
              label={apartmentOptionLabel(a)}
              disabled={disabled}
            />
          ))
        )}
        {total > PICKER_LIMIT && (
          <p className="dvs-picker__note">Se afișează primele {PICKER_LIMIT} din {total}. Restrânge căutarea.</p>
        )}
      </div>
    </div>
  );
}

export type { CatalogueApartment };
