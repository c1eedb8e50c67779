// Development-only component gallery: every toolkit component in both themes, wide and narrow.
import { createRoot } from 'react-dom/client';
import { Gallery } from './Gallery';

createRoot(document.getElementById('gallery')!).render(<Gallery />);
