// The one place where the shell's stores reach the API client and the session store.
export { api, errorMessage, fetchAllPages, session, sessionExpiredListeners } from '../../api';
