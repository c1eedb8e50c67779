// "Consumuri": one apartment's consumption history, or, on the switch's other side, the
// association's consumption conventions. The chosen side is kept in the address (?view=conventions).
import { useSearchParams } from 'react-router-dom';
import { usePermissions } from '../../core/shell/stores';
import { Segmented } from '../../core/toolkit';
import { ConventionsView } from './ConventionsView';
import { HistoryView } from './HistoryView';
import './consumptions.css';

type View = 'history' | 'conventions';

const VIEWS = [
  { value: 'history' as const, label: 'Istoric consum' },
  { value: 'conventions' as const, label: <span title="Cantități convenționale pentru apartamentele fără citire">Convenții de consum</span> },
];

export default function Consumptions() {
  const [params, setParams] = useSearchParams();
  const { gate } = usePermissions();
  // Residents see only their own history; the conventions are staff's (those who check readings).
  const staff = gate.can('meters.validate');
  const view: View = staff && params.get('view') === 'conventions' ? 'conventions' : 'history';

  const choose = (next: View) => {
    const p = new URLSearchParams(params);
    if (next === 'history') p.delete('view');
    else p.set('view', next);
    setParams(p, { replace: true });
  };
  const modeSwitch = staff ? <Segmented<View> ariaLabel="Vizualizare" options={VIEWS} value={view} onChange={choose} /> : null;

  return view === 'conventions' ? (
    <ConventionsView canWrite={gate.can('billing.configure')} modeSwitch={modeSwitch} />
  ) : (
    <HistoryView modeSwitch={modeSwitch} />
  );
}
