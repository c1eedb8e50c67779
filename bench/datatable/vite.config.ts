// Build of the DataTable benchmark page.
import react from '@vitejs/plugin-react';
import { benchPageConfig } from '../lib/page-vite';

export default benchPageConfig('datatable', [react()]);
