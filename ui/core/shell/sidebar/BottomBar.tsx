// The narrow layout's bottom bar: the main destinations the user can see, and "Mai mult" for the drawer.
import { NavLink } from 'react-router-dom';
import { Icon, type IconName } from '../../toolkit';
import { itemReady } from '../screenModules';
import { useNavigationModel } from '../useNavigation';

const DESTINATIONS: readonly { id: string; label?: string; icon: IconName }[] = [
  { id: 'acasa', icon: 'home' },
  { id: 'facturi', icon: 'file' },
  { id: 'incaseaza-plata', label: 'Încasează', icon: 'wallet' },
  { id: 'mesaje', icon: 'mail' },
];

export function BottomBar({ onMore }: { onMore: () => void }) {
  const { items } = useNavigationModel();
  const shown = DESTINATIONS.flatMap((d) => {
    const item = items.find((i) => i.id === d.id);
    return item ? [{ ...d, item }] : [];
  });
  return (
    <nav className="dv-bottombar" aria-label="Destinații principale">
      {shown.map(({ item, label, icon }) =>
        itemReady(item) ? (
          <NavLink key={item.id} to={item.route} end className="dv-bottombar__item">
            <Icon name={icon} size={18} />
            <span>{label ?? item.label}</span>
          </NavLink>
        ) : (
          <span key={item.id} className="dv-bottombar__item is-disabled" aria-disabled="true" title="În curând" data-soon="">
            <Icon name={icon} size={18} />
            <span>{label ?? item.label}</span>
          </span>
        ),
      )}
      <button type="button" className="dv-bottombar__item" onClick={onMore}>
        <Icon name="more" size={18} />
        <span>Mai mult</span>
      </button>
    </nav>
  );
}
