// The start document's splash: faded out on the frame after the interface
// mounts, then removed.

export const SPLASH_ID = 'splash';
export const SPLASH_REMOVE_MS = 260;

let hiding = false;

/** Fades the splash out on the next frame and removes it 260 ms later; later calls do nothing. */
export function hideSplash(): void {
  if (hiding || typeof document === 'undefined') return;
  const splash = document.getElementById(SPLASH_ID);
  if (!splash) return;
  hiding = true;
  const fade = () => {
    splash.classList.add('out');
    setTimeout(() => splash.remove(), SPLASH_REMOVE_MS);
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(fade);
  else setTimeout(fade, 0);
}
