// The tab "Weergave": how files are shown, the preview, data columns, tabs and the second pane.
import {
  Check,
  Columns3,
  Grid2x2,
  Grid3x3,
  LayoutGrid,
  LayoutPanelLeft,
  PanelRight,
  Rows3,
  Table2,
} from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import * as RadioGroup from '@radix-ui/react-radio-group';
import { dataColumns } from '../explorer/views/columns';
import { viewModes, type ViewModeId } from '../explorer/views/viewModes';
import { updateDisplayPrefs, useDisplayPrefs } from '../model/displayPrefs';
import { hotkeyMap, keyLabels, viewHotkey } from '../commands/hotkeys';
import { KeyCaps } from '../widgets/KeyCaps';
import { SettingsSection, SwitchRow } from '../widgets/SwitchRow';
import { toggleChip } from './settingsTabs';

const viewIcons: Record<ViewModeId, LucideIcon> = {
  'xl-icons': Grid2x2,
  'large-icons': LayoutGrid,
  icons: Grid3x3,
  'small-icons': Rows3,
  list: Columns3,
  details: Table2,
  tiles: LayoutPanelLeft,
};

const Keys = ({ keys }: { keys: readonly string[] }) => (
  <span className="mx-0.5 inline-flex align-middle">
    <KeyCaps keys={keys} />
  </span>
);

export interface ViewSettingsProps {
  view: ViewModeId;
  onViewChange: (mode: ViewModeId) => void;
  previewOpen: boolean;
  onPreviewOpenChange: (open: boolean) => void;
}

export function ViewSettings({ view, onViewChange, previewOpen, onPreviewOpenChange }: ViewSettingsProps) {
  const prefs = useDisplayPrefs();
  return (
    <div className="flex flex-col gap-6">
      <SettingsSection
        title="Bestanden weergeven als"
        description={
          <>
            Ook met <Keys keys={keyLabels(viewHotkey(1))} /> t/m 7.
          </>
        }
      >
        <ViewModeRadios view={view} onViewChange={onViewChange} />
      </SettingsSection>
      <div className="flex flex-col gap-2">
        <SwitchRow
          label="Voorbeeldvenster"
          checked={previewOpen}
          onCheckedChange={onPreviewOpenChange}
          description={
            <>
              <PanelRight aria-hidden className="inline size-3.5 align-text-bottom" /> Het venster rechts met preview,
              gegevens en Quick-tools. Ook met <Keys keys={keyLabels(hotkeyMap.togglePreview)} />
            </>
          }
        />
        <SwitchRow
          label="Voorbeeld passend in hoogte"
          checked={prefs.previewFitHeight}
          onCheckedChange={(on) => updateDisplayPrefs({ previewFitHeight: on })}
          description="Een hele pagina van een PDF of foto in beeld, in plaats van passend op breedte. Ook met de knop in de zoombalk van het voorbeeld."
        />
        <SwitchRow
          label="Gegevenskolommen"
          checked={prefs.dataColumns}
          // Only the setting: the toolbar button and the shortcut also switch to details.
          onCheckedChange={(on) => updateDisplayPrefs({ dataColumns: on })}
          description={
            <>
              In de detailweergave de herkende gegevens als kolommen, om op te sorteren. Ook met{' '}
              <Keys keys={keyLabels(hotkeyMap.dataColumns)} /> of de knop in de werkbalk. Documenten die nog niet
              gelezen zijn, lees je met Nu lezen boven de lijst.
            </>
          }
        />
        {prefs.dataColumns ? (
          <div role="group" aria-label="Welke gegevenskolommen" className="flex flex-wrap gap-1.5 pl-3">
            {dataColumns.map((c) => {
              const on = prefs.dataColumnIds.includes(c.key);
              return (
                <button
                  key={c.key}
                  type="button"
                  aria-pressed={on}
                  onClick={() => updateDisplayPrefs({ dataColumnIds: toggleChip(prefs.dataColumnIds, c.key) })}
                  className={`inline-flex h-7 items-center gap-1 rounded-full border px-2.5 text-xs ${
                    on ? 'border-accent bg-accent-soft text-fg' : 'border-line text-fg-muted hover:bg-surface-2'
                  }`}
                >
                  {on ? <Check aria-hidden className="size-3.5" /> : null}
                  {c.label}
                </button>
              );
            })}
          </div>
        ) : null}
        <SwitchRow
          label="Tabbladen"
          checked={prefs.tabs}
          onCheckedChange={(on) => updateDisplayPrefs({ tabs: on })}
          description={
            <>
              Meer mappen open in één venster. Nieuw tabblad met <Keys keys={keyLabels(hotkeyMap.newTab)} />, sluiten
              met <Keys keys={keyLabels(hotkeyMap.closeTab)} />, wisselen met{' '}
              <Keys keys={keyLabels(hotkeyMap.nextTab)} />. De tabbladen blijven bewaard.
            </>
          }
        />
        <SwitchRow
          label="Twee panelen naast elkaar"
          checked={prefs.dualPane}
          onCheckedChange={(on) => updateDisplayPrefs({ dualPane: on })}
          description={
            <>
              Twee bestandenlijsten, elk met een eigen map (en eigen tabbladen). Wisselen met{' '}
              <Keys keys={keyLabels(hotkeyMap.otherPane)} />. Sleep bestanden naar het andere paneel, of kies
              &quot;Kopiëren naar het andere paneel&quot; in <Keys keys={keyLabels(hotkeyMap.palette)} />.
            </>
          }
        />
      </div>
      <p className="text-xs text-fg-subtle">
        Een tweede venster opent met <Keys keys={keyLabels(hotkeyMap.newWindow)} /> of met rechts op een map: Openen in
        nieuw venster.
      </p>
    </div>
  );
}

function ViewModeRadios({ view, onViewChange }: Pick<ViewSettingsProps, 'view' | 'onViewChange'>) {
  return (
    <RadioGroup.Root
      aria-label="Weergave"
      value={view}
      onValueChange={(v) => onViewChange(v as ViewModeId)}
      className="grid grid-cols-1 gap-1 sm:grid-cols-2"
    >
      {viewModes.map((m) => {
        const Icon = viewIcons[m.id];
        return (
          <RadioGroup.Item
            key={m.id}
            value={m.id}
            className="flex h-8 items-center gap-2 rounded-md border border-line px-2.5 text-left text-[13px] text-fg-muted hover:bg-surface-2 data-[state=checked]:border-accent data-[state=checked]:bg-accent-soft data-[state=checked]:text-fg"
          >
            <Icon aria-hidden className="size-4 shrink-0" />
            <span className="flex-1 truncate">{m.label}</span>
            <KeyCaps keys={keyLabels(viewHotkey(m.key))} />
          </RadioGroup.Item>
        );
      })}
    </RadioGroup.Root>
  );
}
