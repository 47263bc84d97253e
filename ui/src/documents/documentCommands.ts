// The commands of the focused document and the selection's files: copying the recognised values, the
// text selection on the preview, the currency converter, and the conversions, which the context menu
// offers too. The window lists the quick tools first and the conversions after the archives.
import { CalendarDays, Coins, Euro, FileOutput, Hash, Landmark, ScanText, type LucideIcon } from 'lucide-react';
import { firstReason, type Command } from '../commands/command';
import { useActivePane } from '../commands/activePane';
import { commandSource } from '../commands/registry';
import { menuItem, type MenuContribution, type MenuNode } from '../commands/menu';
import { toggle, windowStore } from '../commands/windowStore';
import { hotkeyMap, type Hotkey } from '../commands/hotkeys';
import type { DocumentFields } from '../model/documentFields';
import type { FileEntry } from '../model/fileEntry';
import { amountText } from '../model/amountSyntax';
import { formatIban } from '../model/iban';
import { formatCount, formatMoney } from '../model/format';
import { isFolderLike } from '../model/kinds';
import { copyText } from '../widgets/copyText';
import { useToast } from '../widgets/toasts';
import { READING_TEXT, type DocumentReading } from './pipeline/documentReading';
import { dutchDate } from './fields/fieldRows';
import { conversionOffers, conversionTargets, isOfficeFile, type ConvertTarget } from './services';
import { convertFiles } from './convertFiles';
import { fileConverter } from './fileConversions';
import { useFocusedDocuments } from './focusedDocuments';

const NO_FILE = 'Geen bestand geselecteerd';
const IS_FOLDER = 'Dit is een map';

export interface QuickToolActions {
  copyText: (text: string, label: string) => void;
  /** Tells the user something in passing (a short informative toast). */
  notify: (message: string) => void;
  /** Flips the text selection on the preview, opening the preview when it is closed. */
  toggleOcr: () => void;
  /** Opens the quick tools on the currency converter with its amount focused. */
  currency: () => void;
}

export interface QuickToolState {
  focused: FileEntry | null;
  /** The reading of the focused file: its recognised data, or that it is still being read. */
  reading: DocumentReading | null;
  actions: QuickToolActions;
}

interface CopiedValue {
  copy: string;
  hint: string;
  label: string;
}

/** Why a value is not there: the reading failed, or it ended without the value. */
function missingReason(reading: DocumentReading | null, missing: string): string {
  if (reading?.state === 'mislukt' && reading.error) return `Dit bestand kon niet worden gelezen: ${reading.error}`;
  return missing;
}

/** How long a key waits for a reading before it says that the file is still being read. */
export const READING_NOTICE_MS = 400;

/** Copies the value once the reading has ended, or says then that it is missing. */
async function copyWhenRead(
  reading: DocumentReading,
  pick: (fields: DocumentFields) => CopiedValue | null,
  missing: string,
  a: QuickToolActions,
): Promise<void> {
  const notice = setTimeout(() => a.notify(READING_TEXT), READING_NOTICE_MS);
  const read = await reading.whenRead().finally(() => clearTimeout(notice));
  const value = read.fields ? pick(read.fields) : null;
  if (value) a.copyText(value.copy, value.label);
  else a.notify(missingReason(read, missing));
}

interface CopySpec {
  id: string;
  label: string;
  icon: LucideIcon;
  hotkey: Hotkey;
  pick: (fields: DocumentFields) => CopiedValue | null;
  missing: string;
  keywords?: string[];
}

const copySpecs: CopySpec[] = [
  {
    id: 'copy-iban',
    label: 'Kopieer IBAN',
    icon: Landmark,
    hotkey: hotkeyMap.copyIban,
    pick: (d) => (d.iban ? { copy: d.iban, hint: formatIban(d.iban), label: 'IBAN' } : null),
    missing: 'Geen IBAN gevonden in dit document',
    keywords: ['rekeningnummer', 'bank'],
  },
  {
    id: 'copy-amount',
    label: 'Kopieer totaalbedrag',
    icon: Euro,
    hotkey: hotkeyMap.copyAmount,
    pick: (d) =>
      d.totalAmount !== undefined && d.totalAmount !== null
        ? { copy: amountText(d.totalAmount), hint: formatMoney(d.totalAmount, d.currency || 'EUR'), label: 'Bedrag' }
        : null,
    missing: 'Geen bedrag herkend',
    keywords: ['bedrag', 'totaal', 'incl', 'saldo'],
  },
  {
    id: 'copy-invoice-number',
    label: 'Kopieer factuurnummer',
    icon: Hash,
    hotkey: hotkeyMap.copyInvoiceNumber,
    pick: (d) => (d.invoiceNumber ? { copy: d.invoiceNumber, hint: d.invoiceNumber, label: 'Factuurnummer' } : null),
    missing: 'Geen factuurnummer herkend',
  },
  {
    id: 'copy-date',
    label: 'Kopieer documentdatum',
    icon: CalendarDays,
    hotkey: hotkeyMap.copyDate,
    pick: (d) =>
      d.documentDate ? { copy: dutchDate(d.documentDate), hint: dutchDate(d.documentDate), label: 'Datum' } : null,
    missing: 'Geen datum herkend',
  },
];

function copyCommand(spec: CopySpec, s: QuickToolState, fileReason: string | undefined): Command {
  const reading = s.focused && !isFolderLike(s.focused) ? s.reading : null;
  const f = reading?.fields ?? null;
  const value = f ? spec.pick(f) : null;
  const base = {
    id: spec.id,
    label: spec.label,
    group: 'Quick-tools' as const,
    icon: spec.icon,
    hotkeys: [spec.hotkey],
    keywords: spec.keywords,
  };
  // While the file is read nothing is known to be missing: the key waits for the reading.
  if (reading?.state === 'bezig')
    return { ...base, hint: READING_TEXT, run: () => void copyWhenRead(reading, spec.pick, spec.missing, s.actions) };
  return {
    ...base,
    hint: value?.hint,
    disabledReason: fileReason ?? (value ? undefined : missingReason(reading, spec.missing)),
    run: () => value && s.actions.copyText(value.copy, value.label),
  };
}

/** The copy keys, the text selection and the currency converter. */
export function quickToolCommands(s: QuickToolState): Command[] {
  const { focused } = s;
  const fileReason = firstReason(!focused && NO_FILE, focused && isFolderLike(focused) && IS_FOLDER);
  const data = focused && !isFolderLike(focused) ? (s.reading?.fields ?? null) : null;
  const total = data?.totalAmount;
  return [
    ...copySpecs.map((spec) => copyCommand(spec, s, fileReason)),
    {
      id: 'ocr',
      label: 'Tekst selecteren op preview (OCR)',
      group: 'Quick-tools',
      icon: ScanText,
      hotkeys: [hotkeyMap.ocr],
      keywords: ['ocr', 'scan', 'kader', 'herkennen', 'kopieer'],
      disabledReason: fileReason,
      run: s.actions.toggleOcr,
    },
    {
      id: 'currency',
      label: 'Valuta omrekenen naar EUR',
      group: 'Quick-tools',
      icon: Coins,
      hotkeys: [hotkeyMap.currency],
      keywords: ['wisselkoers', 'koers', 'converter', 'usd', 'gbp', 'chf', 'dollar', 'pond'],
      hint:
        total !== undefined && total !== null && data?.currency && data.currency !== 'EUR'
          ? formatMoney(total, data.currency)
          : undefined,
      disabledReason: fileReason,
      run: s.actions.currency,
    },
  ];
}

export interface ConversionState {
  /** The selected entries, or the focused one when nothing is selected. */
  selection: readonly FileEntry[];
  /** The conversions offered for the selection, per target. */
  offers: readonly { target: ConvertTarget; files: FileEntry[] }[];
  actions: { convert: (target: ConvertTarget, files: FileEntry[]) => void };
}

const conversionWords: Record<Exclude<ConvertTarget, 'pdf'>, { keywords: string[]; none: string }> = {
  jpg: {
    keywords: ['omzetten', 'afbeelding', 'pdf', 'png', 'heic', 'foto', 'jpeg'],
    none: 'Selecteer eerst een PDF, PNG of HEIC-foto',
  },
  camt053: {
    keywords: ['omzetten', 'bank', 'afschrift', 'mt940', 'xml', 'iso 20022', 'camt'],
    none: 'Selecteer eerst een MT940-bankafschrift',
  },
  mt940: {
    keywords: ['omzetten', 'bank', 'afschrift', 'camt', 'camt.053', 'swift', 'sta'],
    none: 'Selecteer eerst een CAMT.053-bankafschrift',
  },
  xaf40: {
    keywords: ['omzetten', 'auditfile', 'xaf', 'xaf 4.0', 'belastingdienst', 'adf', 'clair'],
    none: 'Selecteer eerst een auditfile die nog niet XAF 4.0 is',
  },
};

/** Converting the selection: to PDF (photos combined, or Office files), and each other offered target. */
export function conversionCommands(s: ConversionState): Command[] {
  const a = s.actions;
  const offered = (target: ConvertTarget) => s.offers.find((o) => o.target === target)?.files ?? [];
  const images = s.selection.filter((e) => e.kind === 'image');
  const office = offered('pdf').filter(isOfficeFile);
  const pdf: Command = {
    id: 'convert-pdf',
    label:
      images.length > 1
        ? `Converteer ${images.length} afbeeldingen naar PDF`
        : office.length > 1
          ? `Converteer ${office.length} bestanden naar PDF`
          : 'Converteer naar PDF',
    group: 'Quick-tools',
    icon: FileOutput,
    hotkeys: [hotkeyMap.convertPdf],
    keywords: ['jpg', 'png', 'heic', 'afbeelding', 'foto', 'bon', 'samenvoegen', 'word', 'excel', 'docx', 'xlsx'],
    disabledReason:
      images.length === 0 && office.length === 0 ? 'Selecteer eerst een afbeelding, Word- of Excel-bestand' : undefined,
    run: () => a.convert('pdf', images.length > 0 ? images : office),
  };
  const others = (['jpg', 'camt053', 'mt940', 'xaf40'] as const).map((target): Command => {
    const files = offered(target);
    const label = conversionTargets.find((t) => t.id === target)!.label;
    return {
      id: `convert-${target}`,
      label: files.length > 1 ? `Converteer ${files.length} bestanden naar ${label}` : `Converteer naar ${label}`,
      group: 'Quick-tools',
      icon: FileOutput,
      keywords: conversionWords[target].keywords,
      disabledReason: files.length === 0 ? conversionWords[target].none : undefined,
      run: () => a.convert(target, files),
    };
  });
  return [pdf, ...others];
}

export const quickToolSource = commandSource({
  place: 5,
  useState: (): QuickToolState => {
    const pane = useActivePane();
    const show = useToast();
    return {
      focused: pane.focused,
      reading: useFocusedDocuments().reading,
      actions: {
        copyText: (text, label) => void copyText(text, label, show),
        notify: (message) => show({ message, tone: 'info' }),
        toggleOcr: () => {
          windowStore.previewOpen.set(true);
          toggle(windowStore.ocrMode)();
        },
        currency: () => {
          windowStore.previewOpen.set(true);
          windowStore.toolsOpen.set(true);
          windowStore.toolsTab.set('valuta');
          windowStore.currencyFocus.set(true);
        },
      },
    };
  },
  build: quickToolCommands,
});

/** Converts the files for the user, selecting what was written in the pane active now. */
export function useConvertFiles(): (
  target: ConvertTarget,
  files: readonly FileEntry[],
  options?: object,
) => Promise<void> {
  const pane = useActivePane();
  const show = useToast();
  return (target, files, options) =>
    convertFiles({ converter: fileConverter, show, showCreated: pane.held().showCreated }, target, files, {
      ...options,
    });
}

export const conversionSource = commandSource({
  place: 50,
  useState: (): ConversionState => {
    const pane = useActivePane();
    const { kindOf } = useFocusedDocuments();
    const convert = useConvertFiles();
    return {
      selection: pane.selection,
      offers: conversionOffers(pane.selection, kindOf),
      actions: { convert: (target, files) => void convert(target, files) },
    };
  },
  build: conversionCommands,
});

export function fileCountText(n: number): string {
  return n === 1 ? '1 bestand' : `${formatCount(n)} bestanden`;
}

/** The context menu's "Converteren naar" submenu: each target offered for the entries. */
export function conversionMenu(
  entries: readonly FileEntry[],
  offers: readonly { target: ConvertTarget; files: FileEntry[] }[],
  convert: (target: ConvertTarget, files: FileEntry[]) => void,
): MenuNode[] {
  if (offers.length === 0) return [];
  const many = entries.length > 1;
  return [
    {
      kind: 'sub',
      id: 'convert',
      label: 'Converteren naar',
      icon: 'file-output',
      items: offers.map((o) =>
        menuItem({
          id: `convert-${o.target}`,
          label: conversionTargets.find((t) => t.id === o.target)?.menuLabel ?? o.target,
          hint: many ? fileCountText(o.files.length) : undefined,
          run: () => convert(o.target, o.files),
        }),
      ),
    },
  ];
}

export const conversionMenuContribution: MenuContribution = {
  place: 50,
  use: () => {
    // An e-invoice first, then an auditfile by its content.
    const { kindOf } = useFocusedDocuments();
    const convert = useConvertFiles();
    return (entries) =>
      conversionMenu(entries, conversionOffers(entries, kindOf), (target, files) => void convert(target, files));
  },
};
