// The area's sheet: the month's distribution lines that use it, its apartments, and moving the ticked
// ones into another area.
import { useEffect, useState } from 'react';
import { Button, Checkbox, Field, Icon, InlineNote, Select, Sheet } from '../../core/toolkit';
import { kindLabel, sheetSubtitle, usageText, type Area, type Usage } from './apartmentGroups.logic';

export interface AreaSheetProps {
  area: Area;
  areas: readonly Area[];
  usage: readonly Usage[];
  moving: boolean;
  canWrite: boolean;
  onClose: () => void;
  onEdit: (area: Area) => void;
  onDelete: (area: Area) => void;
  onMove: (source: Area, target: Area, ids: string[]) => void;
}

export function AreaSheet({ area, areas, usage, moving, canWrite, onClose, onEdit, onDelete, onMove }: AreaSheetProps) {
  const [ticked, setTicked] = useState<string[]>([]);
  const [target, setTarget] = useState('');
  useEffect(() => {
    setTicked([]);
    setTarget('');
  }, [area.id]);
  const others = areas.filter((a) => a.id !== area.id);
  const chosenTarget = others.find((a) => a.id === target);

  return (
    <Sheet
      open
      width={520}
      onClose={onClose}
      title={area.name}
      subtitle={sheetSubtitle(area)}
      actions={canWrite && (
        <>
          <Button size="sm" icon={<Icon name="edit" />} onClick={() => onEdit(area)}>Modifică</Button>
          <Button size="sm" variant="danger" icon={<Icon name="trash" />} onClick={() => onDelete(area)}>Șterge</Button>
        </>
      )}
    >
      <div className="grp-sheet">
        <section>
          <h3 className="grp-sheet__heading">Folosit la</h3>
          {usage.length === 0 ? (
            <p className="grp-sheet__muted">
              Nicio linie de repartizare din luna aleasă nu folosește aria aceasta. Schimbă luna din bara de filtre ca să verifici altă perioadă.
            </p>
          ) : (
            <ul className="grp-sheet__usage">{usage.map((u, i) => <li key={i}>{usageText(u)}</li>)}</ul>
          )}
        </section>
        <section>
          <h3 className="grp-sheet__heading">Apartamente</h3>
          {area.apartments.length === 0 ? (
            <p className="grp-sheet__muted">Aria n-are niciun apartament.</p>
          ) : (
            <div className="grp-sheet__apts">
              {area.apartments.map((a) => (
                <Checkbox
                  key={a.id}
                  checked={ticked.includes(a.id)}
                  disabled={!canWrite}
                  onChange={(v) => setTicked((t) => (v ? [...t, a.id] : t.filter((x) => x !== a.id)))}
                  label={`Ap. ${a.number}`}
                />
              ))}
            </div>
          )}
        </section>
        {canWrite && area.apartments.length > 0 && (
          <section className="grp-sheet__move">
            {others.length === 0 ? (
              <p className="grp-sheet__muted">Nu există altă arie în care să muți apartamentele. Creează întâi una.</p>
            ) : (
              <div className="grp-sheet__move-row">
                <Field label="Arie destinație">
                  <Select
                    value={target}
                    placeholder="Alege aria…"
                    options={others.map((a) => ({ value: a.id, label: `${kindLabel(a.kind)} · ${a.name}` }))}
                    onChange={setTarget}
                  />
                </Field>
                <Button
                  variant="primary"
                  loading={moving}
                  disabled={!chosenTarget || ticked.length === 0}
                  onClick={() => chosenTarget && onMove(area, chosenTarget, ticked)}
                >
                  Mută
                </Button>
              </div>
            )}
            <InlineNote>Mutarea rescrie apartenența ambelor arii: apartamentele intră în aria aleasă și ies din aceasta.</InlineNote>
          </section>
        )}
      </div>
    </Sheet>
  );
}
