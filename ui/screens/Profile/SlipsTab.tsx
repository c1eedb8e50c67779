// Tab "Fluturași": the paperless-slip choice of the user's apartments.
import { PaperlessSection } from '../_payments-shared/PaperlessSection';

export function SlipsTab() {
  return <PaperlessSection />;
}
