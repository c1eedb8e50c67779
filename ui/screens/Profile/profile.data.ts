// The service calls of "Setările mele".
import { api } from '../../core/api';

export interface MeEmail {
  id: number | string;
  email: string;
  is_primary: boolean;
  verified_at: string | null;
}

export interface MeUser {
  id?: number | string;
  name: string;
  email: string;
  phone: string | null;
  locale?: string;
  emails?: MeEmail[];
  privacy_accepted?: boolean;
  privacy_policy_version?: string | null;
  [key: string]: unknown;
}

export interface MeTenant {
  id: number | string;
  name: string;
  logo_path: string | null;
  role: string | null;
  /** The role's name as the service words it. */
  role_label?: string | null;
}

export interface MeApartment {
  number: string;
  building_name: string | null;
  building_address: string | null;
  floor: number | null;
  tenant_id: number | string;
  is_owner: boolean;
}

export interface Me {
  user: MeUser;
  tenants: MeTenant[];
  apartments: MeApartment[];
}

export interface TwoFactorStatus {
  two_factor_enabled: boolean;
  two_factor_method: string | null;
}

export async function fetchMe(signal?: AbortSignal): Promise<Me> {
  const answer = await api.get<Partial<Me>>('/me', undefined, signal);
  return { user: answer.user as MeUser, tenants: answer.tenants ?? [], apartments: answer.apartments ?? [] };
}

export async function updateMe(values: { name: string; phone: string | null; locale: string }): Promise<MeUser | null> {
  const answer = await api.put<{ user?: MeUser }>('/me', values);
  return answer?.user ?? null;
}

export const addEmail = (email: string) => api.post('/me/emails', { email });
export const removeEmail = (id: string | number) => api.delete(`/me/emails/${encodeURIComponent(String(id))}`);
export const changePassword = (current: string, password: string, confirmation: string) =>
  api.put('/me/password', { current_password: current, password, password_confirmation: confirmation });
export const fetchTwoFactor = (signal?: AbortSignal) => api.get<TwoFactorStatus>('/auth/2fa/status', undefined, signal);
export const enableTwoFactor = () => api.post('/auth/2fa/enable');
/** The service asks for the current password before the second step is turned off. */
export const disableTwoFactor = (currentPassword: string) => api.post('/auth/2fa/disable', { current_password: currentPassword });
export const acceptPrivacy = () => api.post('/me/accept-privacy');
