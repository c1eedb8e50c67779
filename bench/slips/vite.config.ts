// Build of the payment-slips benchmark page.
import { benchPageConfig } from '../lib/page-vite';

export default benchPageConfig('slips');
