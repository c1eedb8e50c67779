// Stands in for a screen that is not built yet. It says so plainly, so that a page without figures is never
// read as an association without data; navigation marks the same items "curând" from the same module list.
import { useLocation } from 'react-router-dom';
import { featureForRoute } from '../../core/shell/catalogue/access';
import { EmptyState, Icon, Page, PageHeader } from '../../core/toolkit';

export default function PlaceholderScreen() {
  const { pathname } = useLocation();
  const item = featureForRoute(pathname.replace(/\/+$/, '') || '/');
  const title = pathname.startsWith('/profile') ? 'Setările mele' : (item?.label ?? 'DomusVera');
  return (
    <Page>
      <PageHeader title={title} subtitle={item?.description} />
      <EmptyState
        icon={<Icon name="clock" size={22} />}
        title="În curând"
        description="Ecranul acesta se deschide într-o versiune următoare a aplicației. Pagina e goală pentru că ecranul nu e gata încă, nu pentru că lipsesc date."
      />
    </Page>
  );
}
