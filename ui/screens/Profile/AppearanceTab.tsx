// Tab "Aspect": the theme, bound to the shell's display preferences.
import { displayPreferences, useDisplayPreferences } from '../../core/shell/stores/displayPreferences';
import { Panel, Segmented } from '../../core/toolkit';
import { SettingRow } from './ProfileParts';

export function AppearanceTab() {
  const prefs = useDisplayPreferences();
  return (
    <Panel title="Aspect" subtitle="Se aplică imediat și rămâne pe acest computer.">
      <SettingRow title="Tema" hint="„Sistem” urmărește setarea sistemului de operare.">
        <Segmented
          value={prefs.theme}
          onChange={(v) => displayPreferences.setTheme(v)}
          ariaLabel="Tema"
          options={[
            { value: 'light', label: 'Luminoasă' },
            { value: 'dark', label: 'Întunecată' },
            { value: 'system', label: 'Sistem' },
          ]}
        />
      </SettingRow>
    </Panel>
  );
}
