import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { ApartmentsGrid } from './ApartmentsGrid';
import { methodInfo } from './heatCatalogue';
import type { Line } from './heatDistribution.logic';

const START: Line[] = [
  { apartmentId: '1', label: 'Ap. 1', sort: '1', status: 'connected', hasRepartitor: true, values: { useful_area: 50, set_value: 60 } },
  { apartmentId: '2', label: 'Ap. 2', sort: '2', status: 'connected', hasRepartitor: true, values: { useful_area: 55 } },
];

let latest: Line[] = START;
function Harness({ method }: { method: string }) {
  const [lines, setLines] = useState(START);
  latest = lines;
  return <ApartmentsGrid method={methodInfo(method)!} lines={lines} onChange={setLines} register={[]} />;
}

afterEach(cleanup);

describe('the heat apartments grid', () => {
  it('refuses an unreadable or negative cell with a message, keeping the typed text and the old value', () => {
    render(<Harness method="ordin483_set" />);
    const cell = screen.getByLabelText('SET Ap. 1') as HTMLInputElement;
    fireEvent.change(cell, { target: { value: '-2' } });
    fireEvent.blur(cell);
    expect(screen.getByRole('alert').textContent).toBe('Ap. 1, SET: Valoarea nu poate fi negativă.');
    expect(cell.value).toBe('-2');
    expect(latest[0].values.set_value).toBe(60);

    fireEvent.change(cell, { target: { value: '1.234,5' } });
    fireEvent.blur(cell);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(latest[0].values.set_value).toBe(1234.5);
  });

  it('clears the allocator when a line is set disconnected', () => {
    render(<Harness method="ordin7_repartitoare" />);
    fireEvent.change(screen.getByLabelText('Stare Ap. 2'), { target: { value: 'own_boiler' } });
    expect(latest[1]).toMatchObject({ status: 'own_boiler', hasRepartitor: false });
    expect((screen.getByLabelText('Repartitor Ap. 2') as HTMLInputElement).disabled).toBe(true);
  });
});
