// The frame both people forms of the sheet share: the title, the message above the fields, the two
// name fields every person needs, the form's own fields, and the "Renunță" / submit foot.
import type { ReactNode } from 'react';
import { Button, Field, InlineError, Input } from '../../core/toolkit';

export interface PersonFormShellProps {
  title: string;
  /** The message that belongs to no field (the service's, or a failure's). */
  general?: string;
  lastName: string;
  firstName: string;
  lastNameError?: string;
  firstNameError?: string;
  onLastName: (value: string) => void;
  onFirstName: (value: string) => void;
  saving: boolean;
  submitLabel: string;
  onSubmit: () => void;
  onCancel: () => void;
  /** The fields after the names, inside the same two-column grid. */
  children?: ReactNode;
}

export function PersonFormShell(props: PersonFormShellProps) {
  const { saving } = props;
  return (
    <form
      className="apt-person-form"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        props.onSubmit();
      }}
    >
      <h3>{props.title}</h3>
      {props.general && <InlineError>{props.general}</InlineError>}
      <div className="apt-form">
        <Field label="Nume" required error={props.lastNameError}>
          <Input value={props.lastName} maxLength={100} onChange={(e) => props.onLastName(e.target.value)} disabled={saving} autoFocus />
        </Field>
        <Field label="Prenume" required error={props.firstNameError}>
          <Input value={props.firstName} maxLength={100} onChange={(e) => props.onFirstName(e.target.value)} disabled={saving} />
        </Field>
        {props.children}
      </div>
      <div className="apt-person-form__foot">
        <Button onClick={props.onCancel} disabled={saving}>Renunță</Button>
        <Button variant="primary" type="submit" loading={saving}>{props.submitLabel}</Button>
      </div>
    </form>
  );
}
