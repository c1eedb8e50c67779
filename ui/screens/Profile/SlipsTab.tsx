// Tab "Fluturași": the paperless slips section of the resident home, hosted here once that screen exists.
import { EmptyState, Panel } from '../../core/toolkit';

export function SlipsTab() {
  return (
    <Panel>
      <EmptyState title="Fluturașii electronici vin în curând." description="Aici vei putea alege să primești fluturașul de întreținere doar electronic." />
    </Panel>
  );
}
