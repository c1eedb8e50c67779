import { afterEach, describe, expect, it } from 'vitest';
import { isApplePlatform, isLetterShortcut, modShortcut } from './shortcut';

afterEach(() => { document.body.innerHTML = ''; });

function pressOn(target: Element, init: KeyboardEventInit): boolean {
  let allowed = false;
  target.addEventListener('keydown', (e) => { allowed = isLetterShortcut(e as KeyboardEvent, 'n'); }, { once: true });
  target.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, ...init }));
  return allowed;
}

describe('one-letter shortcut guard', () => {
  it.each<[string, string, KeyboardEventInit, boolean]>([
    ['plain letter on the page', '<div id="t" tabindex="0"></div>', { key: 'n' }, true],
    ['upper case', '<div id="t" tabindex="0"></div>', { key: 'N' }, true],
    ['another letter', '<div id="t" tabindex="0"></div>', { key: 'm' }, false],
    ['with Ctrl', '<div id="t" tabindex="0"></div>', { key: 'n', ctrlKey: true }, false],
    ['with Alt', '<div id="t" tabindex="0"></div>', { key: 'n', altKey: true }, false],
    ['with Meta', '<div id="t" tabindex="0"></div>', { key: 'n', metaKey: true }, false],
    ['in an input', '<input id="t" />', { key: 'n' }, false],
    ['in a text area', '<textarea id="t"></textarea>', { key: 'n' }, false],
    ['in a select', '<select id="t"></select>', { key: 'n' }, false],
    ['in editable text', '<div contenteditable="true"><span id="t">x</span></div>', { key: 'n' }, false],
    ['inside a dialog', '<div role="dialog"><button id="t">Ok</button></div>', { key: 'n' }, false],
  ])('%s', (_name, html, init, expected) => {
    document.body.innerHTML = html;
    const target = document.getElementById('t')!;
    if (target instanceof HTMLElement) target.focus();
    expect(pressOn(target, init)).toBe(expected);
  });
});

describe('modifier shortcut labels', () => {
  it.each<[string, string, boolean, string]>([
    ['Linux', 'Linux x86_64', false, 'Ctrl+S'],
    ['Windows', 'Win32', false, 'Ctrl+S'],
    ['a Mac', 'MacIntel', false, '⌘S'],
    ['an iPad', 'iPad', false, '⌘S'],
    ['Linux with Shift', 'Linux x86_64', true, 'Ctrl+Shift+S'],
    ['a Mac with Shift', 'MacIntel', true, '⌘⇧S'],
  ])('%s', (_name, platform, shift, expected) => {
    expect(modShortcut('S', { shift, apple: isApplePlatform(platform) })).toBe(expected);
  });
});
