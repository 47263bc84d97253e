// "Btw-totalen": reads every document of a selection and shows the VAT return for a period, the balance,
// how certain it is and why, the VAT per rate, and a table in which each document can be left out or
// moved between purchases and sales.
import { useState } from 'react';
import { Calculator, ClipboardCopy, LoaderCircle, Minimize2 } from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import { formatCount, formatMoney } from '../model/format';
import { indexDocumentFields } from '../model/contentIndex';
import type { FolderSide } from '../model/folderMarkings';
import { saveVatCheck, vatStorageNotes } from '../model/vatCheckStore';
import { vatCheckToFields, type VatCheck } from '../model/vatCheck';
import { VatCheckForm } from './VatCheckForm';
import type { QuoteFn, VatDocument } from './vatBreakdown';
import { periodLabel, vatReturnText } from './vatReturn';
import { checkList, footerNote, shownDocuments, vatViewTitle } from './vatView';
import { VatReturnForm, type CopyValue } from './VatReturnForm';
import { DialogCloseAction, DialogFrame, DialogHeader } from '../widgets/DialogFrame';
import { useVatTotals, type VatTotalsSource } from './useVatTotals';
import { VatTotalsPane } from './VatTotalsPane';
import { VatDocumentTable } from './VatDocumentTable';
import type { VatTotalsRequest } from './vatView';
import { Button, buttonClass } from '../widgets/Button';

export interface VatTotalsDialogProps {
  request: VatTotalsRequest;
  onClose: () => void;
  onCopy: CopyValue;
  /** Closes nothing itself: shows the file in the explorer's list. */
  onShowInList: (file: FileEntry) => void;
  /** Euro quotes of the rates store; documents in other currencies count as zero without one. */
  quote?: QuoteFn;
  /** Grows when the quotes change. */
  ratesVersion?: number;
  /** How the documents are read: the window's field pipeline. */
  source: VatTotalsSource;
}

const noQuote: QuoteFn = () => null;

export function VatTotalsDialog({
  request,
  onClose,
  onCopy,
  onShowInList,
  quote = noQuote,
  ratesVersion = 0,
  source,
}: VatTotalsDialogProps) {
  const { files, folders, folderLabel } = request;
  const { ocr, eligible, docs, view, setView, sideOf, included, totals, whole, done, reading } = useVatTotals(
    request,
    source,
    quote,
    ratesVersion,
  );
  const title = vatViewTitle(files, folders, folderLabel);
  const [enlarged, setEnlarged] = useState(false);
  const [ocrMode, setOcrMode] = useState(false);
  const [checking, setChecking] = useState<{ ids: string[]; index: number } | null>(null);
  const [savedNote, setSavedNote] = useState('');
  const toCheck = checkList(docs, included, view.period);
  const current = checking ? docs.find((d) => d.file.id === checking.ids[checking.index]) : undefined;

  const startCheck = (doc?: VatDocument) => {
    let ids = toCheck.map((d) => d.file.id);
    if (doc && !ids.includes(doc.file.id)) ids = [doc.file.id, ...ids];
    if (ids.length === 0) return;
    setOcrMode(false);
    setSavedNote('');
    setChecking({ ids, index: doc ? ids.indexOf(doc.file.id) : 0 });
  };
  const move = (delta: number) => {
    setOcrMode(false);
    setChecking((c) => {
      if (!c) return c;
      const index = c.index + delta;
      return index < 0 || index >= c.ids.length ? null : { ...c, index };
    });
  };
  const saveCheck = async (doc: VatDocument, check: VatCheck) => {
    const kind = await saveVatCheck(doc.file, check);
    // The confirmed figures replace the reading everywhere the index is read (totals, reconciliation).
    indexDocumentFields(doc.file, vatCheckToFields(check, doc.fields ?? null), null);
    setSavedNote(`${doc.file.name}: ${check.status}, ${vatStorageNotes[kind]}`);
    move(1);
  };

  const setOverride = (d: VatDocument, change: { include?: boolean; side?: FolderSide }) =>
    setView((v) => ({ ...v, overrides: { ...v.overrides, [d.file.id]: { ...v.overrides[d.file.id], ...change } } }));

  return (
    <DialogFrame
      open
      onOpenChange={(o) => !o && onClose()}
      onEscapeKeyDown={(e) => {
        if (ocrMode) setOcrMode(false);
        else if (enlarged) setEnlarged(false);
        else if (checking) setChecking(null);
        else return;
        e.preventDefault();
      }}
      size="h-[min(840px,calc(100vh-32px))] w-[min(1180px,calc(100vw-32px))]"
    >
      <DialogHeader
        icon={<Calculator aria-hidden className="h-4 w-4 text-fg-muted" />}
        title={
          <>
            Btw-totalen{' '}
            <span className="font-normal text-fg-muted">
              · {title}
              {checking ? ' · controleren' : ''}
            </span>
          </>
        }
      />
      {reading ? <ReadingStatus done={done} total={docs.length} ocr={ocr} /> : null}
      {checking ? (
        <CheckingBar
          savedNote={savedNote}
          confidence={totals.confidence}
          balance={totals.balance}
          toCheck={toCheck.length}
          onOverview={() => setChecking(null)}
        />
      ) : null}
      <div className="flex min-h-0 flex-1 overflow-hidden">
        {checking && current ? (
          <VatCheckForm
            key={current.file.id}
            doc={current}
            position={checking.index + 1}
            count={checking.ids.length}
            side={sideOf(current).side}
            sideSource={sideOf(current).source}
            onToggleSide={() =>
              setOverride(current, { side: sideOf(current).side === 'inkoop' ? 'verkoop' : 'inkoop' })
            }
            onSave={(check) => saveCheck(current, check)}
            onPrevious={() => move(-1)}
            onSkip={() => move(1)}
            ocrMode={ocrMode}
            onOcrModeChange={setOcrMode}
            onCopy={onCopy}
            quote={quote}
          />
        ) : enlarged ? (
          <div className="min-h-0 flex-1 overflow-auto p-4">
            <div className="mb-3 flex items-center gap-2">
              <Button onClick={() => setEnlarged(false)}>
                <Minimize2 aria-hidden className="h-3.5 w-3.5" /> Overzicht
              </Button>
              <h2 className="text-sm font-semibold">Aangifte omzetbelasting · {periodLabel(view.period)}</h2>
            </div>
            <VatReturnForm
              rubrieken={totals.rubrieken}
              whole={whole}
              balance={totals.balance}
              size="large"
              onCopy={onCopy}
            />
          </div>
        ) : (
          <>
            <VatTotalsPane
              docs={docs}
              totals={totals}
              whole={whole}
              view={view}
              setView={setView}
              reading={reading}
              followMarking={docs.filter((d) => sideOf(d).source !== undefined).length}
              onEnlarge={() => setEnlarged(true)}
              onCopy={onCopy}
            />
            <VatDocumentTable
              toCheck={toCheck.length}
              onCheck={startCheck}
              docs={shownDocuments(docs, view.period)}
              multipleFolders={new Set(eligible.map((f) => f.location)).size > 1}
              included={included}
              sideOf={sideOf}
              setOverride={setOverride}
              onShowInList={(f) => {
                onClose();
                onShowInList(f);
              }}
            />
          </>
        )}
      </div>
      <div className="flex items-center gap-2 border-t border-line px-4 py-2 text-xs">
        <span className="flex-1 text-fg-muted">{footerNote(files.length, eligible.length)}</span>
        <Button onClick={() => onCopy(vatReturnText(totals, title, view.period), 'Btw-overzicht')}>
          <ClipboardCopy aria-hidden className="h-3.5 w-3.5" /> Kopieer overzicht
        </Button>
        <DialogCloseAction className={buttonClass('small')}>Sluiten</DialogCloseAction>
      </div>
    </DialogFrame>
  );
}

function ReadingStatus({ done, total, ocr }: { done: number; total: number; ocr: boolean }) {
  return (
    <div role="status" className="border-b border-line px-4 py-2 text-xs">
      <div className="flex items-center gap-2">
        <LoaderCircle aria-hidden className="h-3.5 w-3.5 animate-spin text-fg-muted" />
        <span>
          {formatCount(done)} van {formatCount(total)} documenten gelezen
          {ocr ? " (foto's en scans via OCR, dat duurt even)" : ''}
        </span>
        <span className="ml-auto text-fg-muted">Totalen en zekerheid zijn voorlopig</span>
      </div>
      <div className="mt-1 h-1 overflow-hidden rounded bg-surface-3">
        <div className="h-full bg-accent" style={{ width: `${(done / Math.max(1, total)) * 100}%` }} />
      </div>
    </div>
  );
}

function CheckingBar({
  savedNote,
  confidence,
  balance,
  toCheck,
  onOverview,
}: {
  savedNote: string;
  confidence: number | null;
  balance: number;
  toCheck: number;
  onOverview: () => void;
}) {
  return (
    <div className="flex items-center gap-2 border-b border-line px-4 py-2 text-xs">
      <Button onClick={onOverview}>
        Overzicht <span className="text-fg-muted">Esc</span>
      </Button>
      <span role="status" className="truncate text-green-700 dark:text-green-300">
        {savedNote}
      </span>
      <span className="ml-auto text-fg-muted">
        {confidence !== null ? `Zekerheid ${confidence}% · ` : ''}
        {balance >= 0 ? 'Te betalen' : 'Terug te vragen'} {formatMoney(Math.abs(balance))} · nog {toCheck} te
        controleren
      </span>
    </div>
  );
}
