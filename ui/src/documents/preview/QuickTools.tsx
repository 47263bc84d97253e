// The strip of quick tools under the preview: tabs that fold and unfold, the fields of the document
// among them.
import { useState, type ReactNode } from 'react';
import { ChevronDown, ChevronUp, Rows2, Rows3 } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { useLocalStorage } from '../../platform/useLocalStorage';
import { storageKeys } from '../../platform/storageKeys';
import { updateDisplayPrefs, useDisplayPrefs } from '../../model/displayPrefs';
import { DataPanel, type CopyValue } from '../fields/DataPanel';
import { useDocumentReading, type DocumentReading } from '../pipeline/documentReading';
import { readingSources } from '../pipeline/windowPipeline';
import { CurrencyTab } from '../../rates/CurrencyTab';
import { Tab, TabStrip } from '../../widgets/Tabs';
import { useOcrLanguages } from '../ocr/useOcr';

export interface QuickTab {
  id: string;
  label: string;
  badge?: number;
  body: ReactNode;
}

export function QuickTools({
  file,
  onCopy,
  onStartOcr,
  ocrKeys,
  reading: given,
  open: openGiven,
  onOpenChange,
  tab: tabGiven,
  onTabChange,
  currencyFocus,
  onCurrencyFocusHandled,
  extraTabs = [],
}: {
  file: FileEntry;
  onCopy: CopyValue;
  onStartOcr?: () => void;
  ocrKeys?: ReactNode;
  /** The window's reading of this file, when the window makes one. */
  reading?: DocumentReading;
  /** Folded or not, when the window holds it. */
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  /** The tab shown, when the window holds it (its currency key picks "valuta"). */
  tab?: string;
  onTabChange?: (tab: string) => void;
  /** A one-shot request that the currency tab's amount takes the focus. */
  currencyFocus?: boolean;
  onCurrencyFocusHandled?: () => void;
  extraTabs?: QuickTab[];
}) {
  const [ownOpen, setOwnOpen] = useLocalStorage<boolean>(openGiven === undefined ? storageKeys.toolsOpen : null, true);
  const open = openGiven ?? ownOpen;
  const setOpen = onOpenChange ?? setOwnOpen;
  const [ownTab, setOwnTab] = useState('gegevens');
  const tab = tabGiven ?? ownTab;
  const setTab = onTabChange ?? setOwnTab;
  const prefs = useDisplayPrefs();
  const own = useDocumentReading(given ? null : file, null, readingSources);
  const reading = given ?? own;
  const ocrLanguages = useOcrLanguages();
  const tabs: QuickTab[] = [
    {
      id: 'gegevens',
      label: 'Gegevens',
      body: (
        <DataPanel
          file={file}
          fields={reading.fields}
          loading={reading.state === 'bezig'}
          error={reading.error}
          skipped={reading.skipped}
          onCopy={onCopy}
          onStartOcr={onStartOcr}
          ocrKeys={ocrKeys}
          ocrLanguages={ocrLanguages ?? null}
        />
      ),
    },
    {
      id: 'valuta',
      label: 'Valuta',
      body: (
        <CurrencyTab
          file={file}
          fields={reading.fields}
          onCopy={onCopy}
          focusRequest={currencyFocus}
          onFocusHandled={onCurrencyFocusHandled}
        />
      ),
    },
    ...extraTabs,
  ];
  const current = tabs.find((t) => t.id === tab) ?? tabs[0];
  const button = 'rounded-md p-1 text-fg-muted hover:bg-surface-3';
  return (
    <section
      className="flex shrink-0 flex-col border-t border-line bg-surface"
      style={{ maxHeight: open ? '48%' : undefined }}
    >
      <div className="flex items-center gap-1 px-2 py-1">
        <TabStrip
          label="Quick-tools"
          value={open ? current.id : ''}
          onChange={(id) => {
            setTab(id);
            setOpen(true);
          }}
          // Moving along closed tools does not open them.
          activation={open ? 'automatic' : 'manual'}
          className="flex flex-1 gap-1"
        >
          {tabs.map((t) => (
            <Tab key={t.id} value={t.id} look="tool">
              {t.label}
              {t.badge ? (
                <span className="rounded-full bg-accent px-1.5 text-[10px] text-accent-fg">{t.badge}</span>
              ) : null}
            </Tab>
          ))}
        </TabStrip>
        {open && current.id === 'gegevens' ? (
          <button
            type="button"
            className={button}
            aria-label={prefs.compactFields ? 'Gegevens op gewone grootte' : 'Gegevens compact'}
            title={prefs.compactFields ? 'Gegevens op gewone grootte' : 'Gegevens compact'}
            onClick={() => updateDisplayPrefs({ compactFields: !prefs.compactFields })}
          >
            {prefs.compactFields ? (
              <Rows2 className="h-4 w-4" aria-hidden />
            ) : (
              <Rows3 className="h-4 w-4" aria-hidden />
            )}
          </button>
        ) : null}
        <button
          type="button"
          className={button}
          aria-label={open ? 'Quick-tools invouwen' : 'Quick-tools uitvouwen'}
          title={open ? 'Quick-tools invouwen' : 'Quick-tools uitvouwen'}
          onClick={() => setOpen(!open)}
        >
          {open ? <ChevronDown className="h-4 w-4" aria-hidden /> : <ChevronUp className="h-4 w-4" aria-hidden />}
        </button>
      </div>
      {open ? (
        <div role="tabpanel" aria-label={current.label} className="min-h-0 overflow-auto">
          {current.body}
        </div>
      ) : null}
    </section>
  );
}
