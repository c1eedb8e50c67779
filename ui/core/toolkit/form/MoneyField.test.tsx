import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MoneyField } from './MoneyField';
import { Field } from './fields';

afterEach(cleanup);

function setup(value: number | null = null) {
  const onChange = vi.fn();
  const view = render(<Field label="Suma"><MoneyField value={value} onChange={onChange} /></Field>);
  const input = screen.getByLabelText('Suma') as HTMLInputElement;
  return { onChange, input, view };
}

describe('MoneyField', () => {
  it('shows the bound value formatted, keeps typed text while editing and rewrites it on leaving', () => {
    const { onChange, input, view } = setup(1234.5);
    expect(input.value).toBe('1.234,50');
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: '2 500,5' } });
    // An outside change while the user types does not overwrite the text.
    view.rerender(<Field label="Suma"><MoneyField value={99} onChange={onChange} /></Field>);
    expect(input.value).toBe('2 500,5');
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.blur(input);
    expect(onChange).toHaveBeenLastCalledWith(2500.5);
    expect(input.value).toBe('2.500,50');
  });

  it.each([
    ['1.234,56', 1234.56, '1.234,56'],
    ['1,5', 1.5, '1,50'],
    ['-0,5', -0.5, '-0,50'],
  ])('reads %s on Enter', (typed, amount, shown) => {
    const { onChange, input } = setup();
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(onChange).toHaveBeenLastCalledWith(amount);
    expect(input.value).toBe(shown);
  });

  it('never reports unreadable text, keeps it and marks the field until corrected; empty reports null', () => {
    const { onChange, input } = setup(10);
    fireEvent.change(input, { target: { value: '12a' } });
    fireEvent.blur(input);
    expect(onChange).not.toHaveBeenCalled();
    expect(input.value).toBe('12a');
    expect(input.getAttribute('aria-invalid')).toBe('true');

    fireEvent.change(input, { target: { value: '' } });
    fireEvent.blur(input);
    expect(onChange).toHaveBeenLastCalledWith(null);
    expect(input.getAttribute('aria-invalid')).toBeNull();
  });
});
