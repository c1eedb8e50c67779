// Small pieces shared by the tabs of "Setările mele".
import type { ReactNode } from 'react';
import { initials } from './profile.logic';

export function SettingRow({ title, hint, children, id }: { title: ReactNode; hint?: ReactNode; children?: ReactNode; id?: string }) {
  return (
    <div className="dv-profile-row">
      <div className="dv-profile-row__text">
        <div className="dv-profile-row__title" id={id}>
          {title}
        </div>
        {hint && <div className="dv-profile-row__hint">{hint}</div>}
      </div>
      {children && <div className="dv-profile-row__control">{children}</div>}
    </div>
  );
}

export function Avatar({ name, src, size = 40 }: { name: string | null | undefined; src?: string | null; size?: number }) {
  return (
    <span className="dv-profile-avatar" style={{ width: size, height: size, fontSize: size * 0.38 }} aria-hidden="true">
      {src ? <img src={src} alt="" /> : initials(name)}
    </span>
  );
}
