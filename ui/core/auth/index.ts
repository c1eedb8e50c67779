// What the rest of the interface uses from the account screens.
import { setLogoutHandler } from '../shell/stores/appContext';
import { logout } from './auth.data';

setLogoutHandler(logout);

export { SessionGate } from './SessionGate';
export { publicRoutes } from './routes';
export { adoptToken, logout, signOutListeners } from './auth.data';
export { authErrorMessage, invitationErrorMessage } from './auth.logic';
