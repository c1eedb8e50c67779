// The actions menu: a button that opens a list of items below (or above) it.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Button } from '../button';
import type { ButtonProps } from '../button';
import { Icon } from '../icons';
import { useOverlayLayer } from './stack';

export type MenuItem =
  | { separator: true }
  | {
      separator?: false;
      label: string;
      icon?: ReactNode;
      shortcut?: string;
      danger?: boolean;
      disabled?: boolean;
      onSelect: () => void;
    };

export interface MenuProps {
  items: readonly MenuItem[];
  label?: ReactNode;
  /** Replaces the default button's look (variant, size, icon). */
  buttonProps?: Omit<ButtonProps, 'onClick' | 'children'>;
  width?: number;
  align?: 'start' | 'end';
}

export interface MenuPlacement {
  top: number;
  left: number;
  maxHeight: number;
}

/** Where the list goes: below the button, or above when it fits only there; 8 px from the window edges. */
export function placeMenu(
  anchor: { top: number; bottom: number; left: number; right: number },
  itemCount: number,
  width: number,
  viewport: { width: number; height: number },
  align: 'start' | 'end',
): MenuPlacement {
  const estimated = Math.min(itemCount * 32 + 12, 420);
  const below = viewport.height - anchor.bottom - 4;
  const above = anchor.top - 4;
  const up = estimated > below && estimated <= above;
  const top = up ? anchor.top - 4 - estimated : anchor.bottom + 4;
  let left = align === 'end' ? anchor.right - width : anchor.left;
  left = Math.max(8, Math.min(left, viewport.width - width - 8));
  const maxHeight = up ? above : Math.max(below - 8, 120);
  return { top, left, maxHeight: Math.min(420, maxHeight) };
}

export function Menu({ items, label = 'Acțiuni', buttonProps, width = 220, align = 'start' }: MenuProps) {
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const menuId = useId();

  const close = useCallback((refocus = true) => {
    setOpen(false);
    if (refocus) button.current?.focus();
  }, []);
  useOverlayLayer(open, close);

  const reposition = useCallback(() => {
    if (!button.current) return;
    const r = button.current.getBoundingClientRect();
    setPlacement(placeMenu(r, items.length, width, { width: window.innerWidth, height: window.innerHeight }, align));
  }, [items.length, width, align]);

  useLayoutEffect(() => {
    if (open) reposition();
  }, [open, reposition]);

  useEffect(() => {
    if (!open) return;
    const onPointer = (e: MouseEvent) => {
      const target = e.target as Node;
      if (list.current?.contains(target) || button.current?.contains(target)) return;
      close(false);
    };
    window.addEventListener('resize', reposition);
    document.addEventListener('mousedown', onPointer);
    return () => {
      window.removeEventListener('resize', reposition);
      document.removeEventListener('mousedown', onPointer);
    };
  }, [open, reposition, close]);

  useEffect(() => {
    if (open && placement) enabledItems()[0]?.focus();
  }, [open, placement]);

  function enabledItems(): HTMLButtonElement[] {
    return list.current ? Array.from(list.current.querySelectorAll<HTMLButtonElement>('[role="menuitem"]:not(:disabled)')) : [];
  }

  const onListKeyDown = (e: KeyboardEvent) => {
    const enabled = enabledItems();
    const index = enabled.indexOf(document.activeElement as HTMLButtonElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (enabled.length === 0) return;
      const step = e.key === 'ArrowDown' ? 1 : -1;
      const next = index < 0 ? (step > 0 ? 0 : enabled.length - 1) : (index + step + enabled.length) % enabled.length;
      enabled[next].focus();
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      enabled[e.key === 'Home' ? 0 : enabled.length - 1]?.focus();
    } else if (e.key === 'Tab') {
      close(false);
    }
  };

  return (
    <>
      <Button
        ref={button}
        iconEnd={<Icon name="chevronDown" size={14} />}
        {...buttonProps}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => (open ? close() : setOpen(true))}
        onKeyDown={(e) => {
          if ((e.key === 'ArrowDown' || e.key === 'ArrowUp') && !open) {
            e.preventDefault();
            setOpen(true);
          }
        }}
      >
        {label}
      </Button>
      {open && placement && createPortal(
        <div
          ref={list}
          id={menuId}
          className="dv-menu"
          role="menu"
          style={{ top: placement.top, left: placement.left, width, maxHeight: placement.maxHeight }}
          onKeyDown={onListKeyDown}
        >
          {items.map((item, i) =>
            item.separator ? (
              <div key={i} className="dv-menu__sep" role="separator" />
            ) : (
              <button
                key={i}
                type="button"
                role="menuitem"
                tabIndex={-1}
                disabled={item.disabled}
                className={['dv-menu__item', item.danger && 'dv-menu__item--danger'].filter(Boolean).join(' ')}
                onClick={() => { close(); item.onSelect(); }}
              >
                {item.icon != null && <span className="dv-menu__icon">{item.icon}</span>}
                <span className="dv-menu__label">{item.label}</span>
                {item.shortcut && <span className="dv-menu__shortcut">{item.shortcut}</span>}
              </button>
            ),
          )}
        </div>,
        document.body,
      )}
    </>
  );
}
