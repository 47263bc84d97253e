// The documents of the VAT totals and what they add up to: read three at a time, each broken down with
// its stored check, the duplicates marked, and the return of the chosen period with what it misses.
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import type { FieldsPipeline } from '../documents/pipeline/fieldsPipeline';
import { localToday } from '../model/dutchRates';
import { inheritedFolderMarking, useFolderMarkings } from '../model/folderMarkings';
import { canReadDocument, ocrAvailable } from '../model/readableDocument';
import { markDuplicates, vatBreakdown, type QuoteFn, type VatDocument } from './vatBreakdown';
import { cachedVatCheck, subscribeVatChecks, vatCheckProblem, vatCheckVersion } from '../model/vatCheckStore';
import { totalsWholeEuros, vatReturnTotals } from './vatReturn';
import { startVatScan, type VatScanSource } from './vatScan';
import {
  documentSide,
  isIncluded,
  savedViewState,
  saveViewState,
  skippedNotes,
  type VatTotalsRequest,
  type VatViewState,
} from './vatView';

/** How the documents are read: the window's field pipeline. */
export type VatTotalsSource = VatScanSource & Pick<FieldsPipeline, 'cachedFields'>;

export function useVatTotals(request: VatTotalsRequest, source: VatTotalsSource, quote: QuoteFn, ratesVersion: number) {
  const { files, location } = request;
  const ocr = ocrAvailable();
  const eligible = useMemo(() => files.filter((f) => canReadDocument(f, ocr)), [files, ocr]);
  const [version, setVersion] = useState(0);
  useEffect(() => {
    const scan = startVatScan(eligible, source, () => setVersion((v) => v + 1));
    return scan.stop;
  }, [eligible, source]);
  const checkVersion = useSyncExternalStore(subscribeVatChecks, vatCheckVersion, vatCheckVersion);
  const markings = useFolderMarkings();

  const docs = useMemo(() => {
    const today = localToday();
    const list = eligible.map((f) => {
      const reading = source.cachedFields(f);
      return vatBreakdown(f, reading, quote, today, cachedVatCheck(f) ?? reading?.check, vatCheckProblem(f));
    });
    markDuplicates(list);
    return list;
    // The versions stand for what was read, the checks and the rates since the last time.
  }, [eligible, version, checkVersion, ratesVersion, quote, source]);

  const [view, setView] = useState<VatViewState>(() => savedViewState(location, inheritedFolderMarking));
  useEffect(() => saveViewState(location, view), [location, view]);
  const included = (d: VatDocument) => isIncluded(d, view);
  const sideOf = useMemo(() => {
    const memo = new Map<string, ReturnType<typeof documentSide>>();
    return (d: VatDocument) => {
      let s = memo.get(d.file.id);
      if (!s) memo.set(d.file.id, (s = documentSide(d, view, inheritedFolderMarking)));
      return s;
    };
    // Markings decide sides too.
  }, [view, markings]);
  const totals = useMemo(() => {
    const t = vatReturnTotals(
      docs,
      (d) => isIncluded(d, view),
      (d) => sideOf(d).side,
      view.period,
    );
    // What the totals miss comes first: a folder not searched, a stored check that could not be read.
    const unreadable = docs
      .filter((d) => !d.check && d.unverified !== undefined && vatCheckProblem(d.file) !== undefined)
      .map((d) => ({ name: d.file.name, reason: vatCheckProblem(d.file)! }));
    return { ...t, warnings: [...skippedNotes(request.skippedFolders ?? [], unreadable), ...t.warnings] };
  }, [docs, view, sideOf, request.skippedFolders]);
  const done = docs.filter((d) => d.state === 'klaar').length;
  return {
    ocr,
    eligible,
    docs,
    view,
    setView,
    sideOf,
    included,
    totals,
    whole: totalsWholeEuros(totals),
    done,
    reading: done < docs.length,
  };
}
