// Stands in for a screen that is not built yet: its catalogue label and description, nothing else.
import { useLocation } from 'react-router-dom';
import { featureForRoute } from '../../core/shell/catalogue/access';
import { EmptyState, Page, PageHeader } from '../../core/toolkit';

export default function PlaceholderScreen() {
  const { pathname } = useLocation();
  const item = featureForRoute(pathname.replace(/\/+$/, '') || '/');
  const title = pathname.startsWith('/profile') ? 'Setările mele' : (item?.label ?? 'DomusVera');
  return (
    <Page>
      <PageHeader title={title} />
      <EmptyState title={title} description={item?.description} />
    </Page>
  );
}
