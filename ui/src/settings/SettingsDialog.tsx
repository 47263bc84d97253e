// "Instellingen": every persistent preference of the interface in one dialog. It owns no setting:
// each control writes the store that owns it at once, so there is no OK or Cancel.
import { DialogFrame, DialogHeader } from '../widgets/DialogFrame';
import { Monitor, Moon, Sun, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ViewModeId } from '../explorer/views/viewModes';
import { ImageSettings } from '../documents/ocr/ImageSettings';
import { RecognisedDataSettings } from '../documents/fields/RecognisedDataSettings';
import { RatePairSettings } from '../rates/RatePairSettings';
import type { ThemePreference } from '../widgets/theme';
import { SettingsSection, SwitchRow } from '../widgets/SwitchRow';
import { Tab, TabList, TabPanel, TabsRoot } from '../widgets/Tabs';
import { Segmented } from '../widgets/Segmented';
import { settingsTabs, type SettingsTab } from './settingsTabs';
import { ViewSettings } from './ViewSettings';

export const DEMO_UPDATES_LINE = 'In de demo in de browser heb je altijd de nieuwste versie.';

export interface SettingsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  tab: SettingsTab;
  onTabChange: (tab: SettingsTab) => void;
  theme: ThemePreference;
  onThemeChange: (theme: ThemePreference) => void;
  view: ViewModeId;
  onViewChange: (mode: ViewModeId) => void;
  previewOpen: boolean;
  onPreviewOpenChange: (open: boolean) => void;
  /** Closes the dialog and opens the change log. */
  onShowReleases: () => void;
  /** The browser demo: the updates tab holds one line instead of the update panel. */
  demo: boolean;
  /** The update panel of the program, given the way to the change log by the page. */
  updatePanel?: ReactNode;
}

const themeOptions: { id: ThemePreference; label: string; icon: LucideIcon }[] = [
  { id: 'light', label: 'Licht', icon: Sun },
  { id: 'dark', label: 'Donker', icon: Moon },
  { id: 'system', label: 'Systeem', icon: Monitor },
];

export function SettingsDialog(props: SettingsDialogProps) {
  const { open, onOpenChange, tab, onTabChange } = props;
  return (
    <DialogFrame
      open={open}
      onOpenChange={onOpenChange}
      look="glass"
      size="h-[min(560px,calc(100vh-48px))] w-[min(760px,calc(100vw-32px))]"
    >
      <DialogHeader tall title="Instellingen" />
      <TabsRoot value={tab} onChange={onTabChange} orientation="vertical" className="flex min-h-0 flex-1">
        <TabList label="Onderdelen" className="flex w-48 shrink-0 flex-col gap-0.5 border-r border-line p-2">
          {settingsTabs.map((t) => (
            <Tab key={t.value} value={t.value} look="side">
              <t.icon aria-hidden className="size-4 shrink-0" />
              {t.label}
            </Tab>
          ))}
        </TabList>
        <TabPanel value={tab} className="min-w-0 flex-1 overflow-y-auto p-5 outline-none">
          {open ? <TabContent {...props} /> : null}
        </TabPanel>
      </TabsRoot>
    </DialogFrame>
  );
}

function TabContent(props: SettingsDialogProps) {
  switch (props.tab) {
    case 'weergave':
      return (
        <ViewSettings
          view={props.view}
          onViewChange={props.onViewChange}
          previewOpen={props.previewOpen}
          onPreviewOpenChange={props.onPreviewOpenChange}
        />
      );
    case 'afbeeldingen':
      return (
        <SettingsSection title="Afbeeldingen">
          <ImageSettings SwitchRow={SwitchRow} />
        </SettingsSection>
      );
    case 'gegevens':
      return (
        <SettingsSection
          title="Herkende gegevens"
          description="Hoe de gegevens uit facturen en bonnen in het voorbeeld en het tabblad Gegevens staan."
        >
          <RecognisedDataSettings SwitchRow={SwitchRow} />
        </SettingsSection>
      );
    case 'wisselkoersen':
      return (
        <SettingsSection
          title="Koersenblok linksonder"
          description="Kies hooguit 3 valutaparen en de richting: EUR/USD toont hoeveel dollar een euro is, USD/EUR andersom. Paren zonder euro (bijv. USD/GBP) worden berekend uit de ECB-koersen van dezelfde dag."
        >
          <RatePairSettings />
        </SettingsSection>
      );
    case 'thema':
      return (
        <SettingsSection
          title="Thema"
          description="Systeem volgt de instelling van het bureaublad, ook als die verandert."
        >
          <ThemeChoice value={props.theme} onChange={props.onThemeChange} />
        </SettingsSection>
      );
    case 'updates':
      return (
        <SettingsSection
          title="Updates"
          description="Nieuwe versies worden automatisch gemeld; bijwerken doe je met één klik."
        >
          {props.demo ? <p className="text-sm text-fg">{DEMO_UPDATES_LINE}</p> : props.updatePanel}
        </SettingsSection>
      );
  }
}

function ThemeChoice({ value, onChange }: { value: ThemePreference; onChange: (t: ThemePreference) => void }) {
  return (
    <Segmented
      label="Thema"
      look="setting"
      value={value}
      onChange={onChange}
      options={themeOptions.map((o) => ({
        value: o.id,
        label: (
          <>
            <o.icon aria-hidden className="size-3.5" /> {o.label}
          </>
        ),
      }))}
    />
  );
}
