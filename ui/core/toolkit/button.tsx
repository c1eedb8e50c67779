// Buttons: the four variants and three sizes, and the icon-only button.
import { forwardRef } from 'react';
import type { ButtonHTMLAttributes, ReactNode } from 'react';
import { Spinner } from './feedback/loading';

export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'danger';
export type ButtonSize = 'sm' | 'md' | 'lg';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  icon?: ReactNode;
  iconEnd?: ReactNode;
  /** While true the icon becomes a spinner and the button is disabled. */
  loading?: boolean;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = 'secondary', size = 'md', icon, iconEnd, loading = false, disabled, className, children, type = 'button', ...rest },
  ref,
) {
  const classes = ['dv-btn', `dv-btn--${variant}`, size !== 'md' && `dv-btn--${size}`, className].filter(Boolean).join(' ');
  const spinnerSize = size === 'sm' ? 12 : 14;
  return (
    <button ref={ref} type={type} className={classes} disabled={disabled || loading} aria-busy={loading || undefined} {...rest}>
      {loading ? <Spinner size={spinnerSize} /> : icon != null && <span className="dv-btn__icon">{icon}</span>}
      {children}
      {iconEnd != null && <span className="dv-btn__icon">{iconEnd}</span>}
    </button>
  );
});

export interface IconButtonProps extends Omit<ButtonProps, 'children' | 'icon' | 'iconEnd'> {
  /** Tooltip and accessible name. */
  label: string;
  icon: ReactNode;
}

export const IconButton = forwardRef<HTMLButtonElement, IconButtonProps>(function IconButton(
  { label, icon, variant = 'ghost', className, ...rest },
  ref,
) {
  return (
    <Button
      ref={ref}
      variant={variant}
      icon={icon}
      aria-label={label}
      title={label}
      className={['dv-iconbtn', className].filter(Boolean).join(' ')}
      {...rest}
    />
  );
});
