// "Convenție de consum…": reads the association's apartments and utility types, then opens the
// creation sheet with what the caller has chosen (apartments, utility, month).
import { useState } from 'react';
import { Button, toast } from '../../core/toolkit';
import type { SheetApartment } from './conventions.logic';
import { fetchSheetApartments, fetchUtilityOptions, type UtilityOption } from './conventions.data';
import { ConventionSheet, type ConventionPreset } from './ConventionSheet';

export interface NewConventionButtonProps {
  /** Read when the button is pressed, so it reflects the caller's selection at that moment. */
  preset: () => ConventionPreset;
  /** Runs before anything is read (e.g. to keep what is being typed). */
  onOpen?: () => void;
  onCreated: () => void;
  size?: 'sm' | 'md';
}

export function NewConventionButton({ preset, onOpen, onCreated, size = 'sm' }: NewConventionButtonProps) {
  const [loading, setLoading] = useState(false);
  const [open, setOpen] = useState<{ apartments: SheetApartment[]; utilities: UtilityOption[]; preset: ConventionPreset } | null>(null);

  const start = async () => {
    onOpen?.();
    const chosen = preset();
    setLoading(true);
    try {
      const [apartments, utilities] = await Promise.all([fetchSheetApartments(), fetchUtilityOptions()]);
      setOpen({ apartments, utilities, preset: chosen });
    } catch (e) {
      toast.error(e, 'Nu am putut încărca apartamentele');
    } finally {
      setLoading(false);
    }
  };

  return (
    <>
      <Button size={size} loading={loading} disabled={loading} title="Setează o convenție de consum pentru apartamentele fără citire" onClick={() => void start()}>
        Convenție de consum…
      </Button>
      {open && (
        <ConventionSheet
          apartments={open.apartments}
          utilities={open.utilities}
          preset={open.preset}
          onClose={() => setOpen(null)}
          onCreated={onCreated}
        />
      )}
    </>
  );
}
