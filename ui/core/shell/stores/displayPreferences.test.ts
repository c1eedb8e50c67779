import { beforeEach, describe, expect, it } from 'vitest';
import { displayPreferences, readDensity, readTextScale, readTheme } from './displayPreferences';

describe('display preferences', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['0.9', 0.9],
    ['1.2', 1.2],
    ['1.15', 1],
    ['', 1],
    ['abc', 1],
    [null, 1],
  ])('text scale %j reads as %s', (raw, expected) => {
    expect(readTextScale(raw)).toBe(expected);
  });

  it('reads unknown theme and density values as their defaults', () => {
    expect(readTheme('blue')).toBe('system');
    expect(readTheme('dark')).toBe('dark');
    expect(readDensity('tiny')).toBe('comfortable');
  });

  it('applies the stored values to <html> and stores a theme toggle', () => {
    localStorage.setItem('domusvera.density', 'compact');
    localStorage.setItem('domusvera.textScale', '1.1');
    localStorage.setItem('domusvera.highContrast', '1');
    localStorage.setItem('domusvera.theme', 'light');
    displayPreferences.reload();
    const root = document.documentElement;
    expect(root.getAttribute('data-theme')).toBe('light');
    expect(root.getAttribute('data-density')).toBe('compact');
    expect(root.getAttribute('data-contrast')).toBe('high');
    expect(root.style.getPropertyValue('--text-scale')).toBe('1.1');
    displayPreferences.toggleTheme();
    expect(localStorage.getItem('domusvera.theme')).toBe('dark');
    expect(root.getAttribute('data-theme')).toBe('dark');
    displayPreferences.setTheme('system');
    expect(localStorage.getItem('domusvera.theme')).toBeNull();
  });
});
