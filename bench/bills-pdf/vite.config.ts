// Build of the payment-list benchmark page (the builder, and the viewer showing what it built).
import react from '@vitejs/plugin-react';
import { benchPageConfig } from '../lib/page-vite';

export default benchPageConfig('bills-pdf', [react()]);
