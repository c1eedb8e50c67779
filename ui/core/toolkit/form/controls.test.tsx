import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { SearchField } from './SearchField';
import { FilterBar, resultCountText } from './FilterBar';
import { Segmented } from './fields';
import { placeMenu } from '../overlay/Menu';

afterEach(cleanup);

describe('SearchField', () => {
  it('clears on Escape only when it has text, and the clear button gives the focus back', () => {
    const outer = vi.fn();
    function Harness() {
      const [q, setQ] = useState('');
      return <div onKeyDown={(e) => outer(e.key)}><SearchField value={q} onChange={setQ} /></div>;
    }
    render(<Harness />);
    const input = screen.getByPlaceholderText('Caută…') as HTMLInputElement;
    fireEvent.change(input, { target: { value: 'ștefan' } });
    fireEvent.keyDown(input, { key: 'Escape' });
    expect(input.value).toBe('');
    expect(outer).not.toHaveBeenCalled();
    // An empty field lets Escape through (to close the overlay it sits in).
    fireEvent.keyDown(input, { key: 'Escape' });
    expect(outer).toHaveBeenCalledWith('Escape');

    fireEvent.change(input, { target: { value: 'ap 12' } });
    fireEvent.click(screen.getByLabelText('Șterge căutarea'));
    expect(input.value).toBe('');
    expect(document.activeElement).toBe(input);
  });
});

describe('FilterBar and ResultCount', () => {
  it('offers "Șterge filtrele" only with active filters and a reset handler', () => {
    const onReset = vi.fn();
    const { rerender } = render(<FilterBar activeCount={0} onReset={onReset} />);
    expect(screen.queryByText('Șterge filtrele')).toBeNull();
    rerender(<FilterBar activeCount={2} onReset={onReset} />);
    fireEvent.click(screen.getByText('Șterge filtrele'));
    expect(onReset).toHaveBeenCalledTimes(1);
  });

  it.each([
    [186, 186, undefined, '186 rânduri'],
    [12, 1250, 'apartamente', '12 din 1.250 apartamente'],
  ])('shown %i of %i', (shown, total, noun, text) => {
    expect(resultCountText(shown, total, noun)).toBe(text);
  });
});

describe('Segmented', () => {
  it('moves the choice with arrow keys, wrapping around', () => {
    const onChange = vi.fn();
    render(<Segmented value="a" onChange={onChange} options={[{ value: 'a', label: 'A' }, { value: 'b', label: 'B' }, { value: 'c', label: 'C' }]} />);
    fireEvent.keyDown(screen.getByRole('radio', { name: 'A' }), { key: 'ArrowLeft' });
    expect(onChange).toHaveBeenLastCalledWith('c');
    fireEvent.keyDown(screen.getByRole('radio', { name: 'A' }), { key: 'ArrowRight' });
    expect(onChange).toHaveBeenLastCalledWith('b');
  });
});

describe('placeMenu', () => {
  const viewport = { width: 1000, height: 800 };
  const at = (top: number, left: number) => ({ top, bottom: top + 36, left, right: left + 100 });
  it.each([
    ['opens below when it fits', at(100, 300), 5, 'start', { top: 140, left: 300 }],
    ['opens above when only the space above fits (5 items = 172 px)', at(700, 300), 5, 'start', { top: 524, left: 300 }],
    ['stays below when neither side fits (capped at 420 px)', at(380, 300), 40, 'start', { top: 420, left: 300 }],
    ['aligns to the button end', at(100, 300), 3, 'end', { top: 140, left: 180 }],
    ['keeps 8 px from the left edge', at(100, 0), 3, 'end', { top: 140, left: 8 }],
    ['keeps 8 px from the right edge', at(100, 950), 3, 'start', { top: 140, left: 772 }],
  ] as const)('%s', (_name, anchor, items, align, expected) => {
    expect(placeMenu(anchor, items, 220, viewport, align)).toMatchObject(expected);
  });
});
