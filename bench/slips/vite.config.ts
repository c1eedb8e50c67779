// Build of the payment-slips benchmark page.
import { benchPageConfig } from '../lib/page-vite.ts';

export default benchPageConfig('slips');
