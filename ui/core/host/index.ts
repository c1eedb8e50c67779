// The host bridge: detection, commands and events, files, external addresses, splash.
export { isDesktopHost, hostVersion, isMobileDevice, invokeHost, onHostEvent, isCommandMissing, HostCommandError, HOST_EVENT } from './ipc';
export type { HostBytes, BytesHeaders } from './ipc';
export { saveBytes, openBytes, SAVE_URL_LIFETIME_MS, OPEN_URL_LIFETIME_MS } from './files';
export type { SaveResult } from './files';
export { openExternal, externalUrl, setPaymentEmbed } from './external';
export { hideSplash, SPLASH_ID, SPLASH_REMOVE_MS } from './splash';
