// The working-month picker: previous and next month around the month's name and year.
import { Icon } from '../../toolkit';
import { formatPeriod } from '../../format/dates';
import { useWorkPeriod, workPeriod } from '../stores/workPeriod';

export function PeriodPicker() {
  const p = useWorkPeriod();
  return (
    <div className="dv-period" role="group" aria-label="Luna de lucru">
      <button type="button" className="dv-period__btn" aria-label="Luna anterioară" title="Luna anterioară" onClick={() => workPeriod.shift(-1)}>
        <Icon name="chevronLeft" size={15} />
      </button>
      <span className="dv-period__label" data-testid="work-period">
        {formatPeriod(p.year, p.month)}
      </span>
      <button type="button" className="dv-period__btn" aria-label="Luna următoare" title="Luna următoare" onClick={() => workPeriod.shift(1)}>
        <Icon name="chevronRight" size={15} />
      </button>
    </div>
  );
}
