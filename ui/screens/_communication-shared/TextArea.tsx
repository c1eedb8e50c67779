// A multi-line text field styled like the toolkit's inputs, wired to the surrounding Field's label.
import { forwardRef, type TextareaHTMLAttributes } from 'react';
import { useFieldControl } from '../../core/toolkit';
import './communication-shared.css';

export interface TextAreaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  invalid?: boolean;
}

export const TextArea = forwardRef<HTMLTextAreaElement, TextAreaProps>(function TextArea({ id, invalid, className, ...rest }, ref) {
  const field = useFieldControl(id);
  const isInvalid = invalid ?? field.invalid;
  return (
    <textarea
      ref={ref}
      id={field.id}
      className={['cm-textarea', isInvalid && 'cm-textarea--invalid', className].filter(Boolean).join(' ')}
      aria-invalid={isInvalid || undefined}
      aria-describedby={field.describedBy}
      aria-required={field.required || undefined}
      {...rest}
    />
  );
});
