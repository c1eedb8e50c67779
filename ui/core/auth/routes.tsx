// The public routes of the account screens; each screen loads on first use.
import { lazy, type ComponentType } from 'react';

export interface PublicRoute {
  path: string;
  Component: ComponentType;
}

const Login = lazy(() => import('./LoginPage'));
const Register = lazy(() => import('./RegisterPage'));
const ForgotPassword = lazy(() => import('./ForgotPasswordPage'));
const ResetPassword = lazy(() => import('./ResetPasswordPage'));
const Invitation = lazy(() => import('./InvitationPage'));
const PrivacyConsent = lazy(() => import('./PrivacyConsentPage'));
const BrowserSignIn = lazy(() => import('./BrowserSignInComplete'));

export const publicRoutes: PublicRoute[] = [
  { path: '/login', Component: Login },
  { path: '/auth/desktop', Component: BrowserSignIn },
  { path: '/auth/google-complete', Component: BrowserSignIn },
  { path: '/forgot-password', Component: ForgotPassword },
  { path: '/reset-password', Component: ResetPassword },
  { path: '/reset-password/:token', Component: ResetPassword },
  { path: '/invitations/:token/accept', Component: Invitation },
  { path: '/invitations/:token', Component: Invitation },
  { path: '/register', Component: Register },
  { path: '/privacy-consent', Component: PrivacyConsent },
];

export default publicRoutes;
