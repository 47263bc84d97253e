// A pane's footer: how many entries are selected, the totals of the selected invoices and receipts
// per currency, and hints for the keys that work in the list when there is room.
import { useMemo } from 'react';
import { Sigma } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { formatMoney } from '../../model/format';
import { contentIndex, useIndexVersion } from '../../model/contentIndex';
import { canReadDocument, ocrAvailable } from '../../model/readableDocument';
import { keyLabelsByName } from '../../commands/hotkeys';
import { selectedCountText, selectionTotals, unreadText, unsureText } from './selectionTotals';

const TOTALS_TITLE =
  'Totaal van de geselecteerde facturen en bonnen, uit de herkende gegevens. Bankafschriften, offertes en pakbonnen tellen niet mee.';
const UNSURE_TITLE =
  'Bij deze documenten tellen excl. btw, btw en totaal niet op; controleer ze met Btw berekenen voordat ze meetellen.';
const UNREAD_TITLE =
  'Deze documenten zijn nog niet gelezen; open ze, of gebruik de kolommen of Btw berekenen om ze te lezen.';

function Keys({ keys, label }: { keys: string[]; label: string }) {
  return (
    <span className="flex shrink-0 items-center gap-1 whitespace-nowrap">
      {keys.map((k) => (
        <kbd
          key={k}
          className="rounded border border-line bg-surface px-1 font-sans text-2xs whitespace-nowrap text-fg-muted"
        >
          {k}
        </kbd>
      ))}
      <span>{label}</span>
    </span>
  );
}

export function SelectionBar({ selected }: { selected: readonly FileEntry[] }) {
  const version = useIndexVersion();
  const ocr = ocrAvailable();
  const { totals, unread, unsure } = useMemo(
    () =>
      selectionTotals(
        selected,
        (e) => contentIndex().indexedFields(e),
        (e) => canReadDocument(e, ocr),
      ),
    [selected, ocr, version],
  );
  const one = totals.length === 1 ? totals[0] : null;
  return (
    <div
      data-testid="selection-bar"
      className="@container flex h-8 shrink-0 items-center gap-3 border-t border-line bg-surface-2 px-3 text-xs text-fg-muted"
    >
      <span className="shrink-0 tabular-nums">{selected.length > 0 ? selectedCountText(selected.length) : ''}</span>
      {totals.length > 0 ? (
        <span title={TOTALS_TITLE} className="flex min-w-0 items-center gap-1.5 tabular-nums">
          <Sigma aria-hidden size={13} className="shrink-0" />
          {one ? (
            <>
              <b className="font-semibold text-fg" data-testid="selection-total">
                {formatMoney(one.total, one.currency)}
              </b>
              {one.excl !== undefined && one.vat !== undefined ? (
                <span className="hidden truncate @min-[36rem]:inline">
                  {`excl. ${formatMoney(one.excl, one.currency)} · btw ${formatMoney(one.vat, one.currency)}`}
                </span>
              ) : null}
            </>
          ) : (
            <span className="truncate" data-testid="selection-total">
              {totals.map((t) => formatMoney(t.total, t.currency)).join(' · ')}
            </span>
          )}
        </span>
      ) : null}
      {unsure > 0 ? (
        <span title={UNSURE_TITLE} className="shrink-0 text-amber-700 dark:text-amber-300">
          {unsureText(unsure)}
        </span>
      ) : null}
      {unread > 0 ? (
        <span title={UNREAD_TITLE} className="shrink-0">
          {unreadText(unread)}
        </span>
      ) : null}
      <span className="ml-auto hidden items-center gap-3 text-2xs @min-[48rem]:flex">
        <Keys keys={['↑', '↓']} label=" navigeren" />
        <Keys keys={['Shift']} label=" meerdere" />
        <Keys keys={['1-4']} label=" status" />
        <Keys keys={keyLabelsByName('palette')} label=" opdrachten" />
      </span>
    </div>
  );
}
