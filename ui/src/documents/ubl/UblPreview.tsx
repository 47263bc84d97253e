// An e-invoice drawn as the printed invoice it stands for. Every value is rendered as text, never as
// markup: the page can write files, and the XML is outside input. A file that is no e-invoice falls
// back to the plain text view.
import { useEffect, useState } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { errorText } from '../../common/errors';
import { formatSize } from '../../model/format';
import { baseName } from '../../model/location';
import { TextPreview } from '../preview/TextPreview';
import { attachmentName, saveUblAttachment } from './attachments';
import { readUbl } from './readUbl';
import type { UblAttachment, UblInvoice, UblLine, UblParty } from './ublInvoice';
import {
  attachmentSize,
  exemptionText,
  mandateSentence,
  partyLines,
  otherAccountsSentence,
  paymentSentence,
  referenceRows,
  totalRows,
  ublBadge,
  ublDate,
  ublMoney,
  ublQuantity,
  ublTitle,
  ublUnitPrice,
  unitLabel,
} from './ublLabels';

export interface Notice {
  message: string;
  detail?: string;
  tone?: 'success' | 'error' | 'info';
}

type Read = { key: string; invoice: UblInvoice | null };

export function UblPreview({
  file,
  onNotify = () => {},
  read = readUbl,
  readText,
}: {
  file: FileEntry;
  onNotify?: (notice: Notice) => void;
  read?: (file: FileEntry) => Promise<UblInvoice | null>;
  readText?: (file: FileEntry) => Promise<string>;
}) {
  const key = `${file.path}|${file.modifiedAt}`;
  const [answer, setAnswer] = useState<Read | null>(null);
  useEffect(() => {
    let current = true;
    read(file).then(
      (invoice) => current && setAnswer({ key, invoice }),
      () => current && setAnswer({ key, invoice: null }),
    );
    return () => {
      current = false;
    };
    // The key names the file's version.
  }, [key]);
  if (!answer || answer.key !== key) return <div className="min-h-40" />;
  if (!answer.invoice) return readText ? <TextPreview file={file} read={readText} /> : <TextPreview file={file} />;
  return <UblPage file={file} invoice={answer.invoice} onNotify={onNotify} />;
}

const muted = 'text-paper-muted';

function PartyBlock({ party, bold }: { party: UblParty; bold?: boolean }) {
  return (
    <div className="min-w-0 break-words">
      <div className={bold ? 'text-[13px] font-semibold' : 'font-semibold'}>{party.name ?? 'Onbekend'}</div>
      {party.legalName ? <div className={muted}>{party.legalName}</div> : null}
      {partyLines(party).map((l, i) => (
        <div key={i} className={muted}>
          {l}
        </div>
      ))}
    </div>
  );
}

function LineRow({ line, currency }: { line: UblLine; currency: string }) {
  const title = line.name ?? line.description;
  const period =
    line.period && (line.period.start || line.period.end)
      ? `${ublDate(line.period.start) ?? ''} t/m ${ublDate(line.period.end) ?? ''}`.trim()
      : undefined;
  const price =
    line.unitPrice === undefined
      ? ''
      : ublUnitPrice(line.unitPrice, currency) +
        (line.baseQuantity !== undefined && line.baseQuantity !== 1 ? ` / ${ublQuantity(line.baseQuantity)}` : '');
  return (
    <tr className="border-b border-paper-line align-top">
      <td className="py-1.5 pr-2">
        <div>{title}</div>
        {line.description && line.description !== title ? <div className={muted}>{line.description}</div> : null}
        {period ? <div className={muted}>{period}</div> : null}
        {line.note ? <div className={muted}>{line.note}</div> : null}
      </td>
      <td className="whitespace-nowrap py-1.5 pl-2 text-right tabular-nums">
        {line.quantity === undefined ? '' : `${ublQuantity(line.quantity)} ${unitLabel(line.unit)}`.trim()}
      </td>
      <td className="whitespace-nowrap py-1.5 pl-2 text-right tabular-nums">{price}</td>
      <td className="whitespace-nowrap py-1.5 pl-2 text-right tabular-nums">
        {line.vatCategory === 'AE' ? 'verlegd' : line.vatRate === undefined ? '' : `${ublQuantity(line.vatRate)}%`}
      </td>
      <td className="whitespace-nowrap py-1.5 pl-2 text-right tabular-nums">
        {line.amount === undefined ? '' : ublMoney(line.amount, currency)}
      </td>
    </tr>
  );
}

function AttachmentRow({
  file,
  attachment,
  onNotify,
}: {
  file: FileEntry;
  attachment: UblAttachment;
  onNotify: (notice: Notice) => void;
}) {
  const [busy, setBusy] = useState(false);
  const name = attachmentName(attachment, file.name);
  const save = async () => {
    setBusy(true);
    try {
      const written = await saveUblAttachment(file, attachment);
      onNotify({ message: 'Bijlage opgeslagen', detail: baseName(written), tone: 'success' });
    } catch (e) {
      onNotify({ message: `Opslaan mislukt: ${errorText(e)}`, tone: 'error' });
    } finally {
      setBusy(false);
    }
  };
  return (
    <li className="flex items-center gap-2">
      <span className="min-w-0 flex-1 break-words">
        <span className="font-medium">{name}</span>
        {attachment.description ? <span className={muted}>{` · ${attachment.description}`}</span> : null}
        {attachment.data ? <span className={muted}>{` · ${formatSize(attachmentSize(attachment.data))}`}</span> : null}
        {!attachment.data && attachment.uri ? (
          <span className={`${muted} break-all`}>{` · ${attachment.uri}`}</span>
        ) : null}
      </span>
      {attachment.data ? (
        <button
          type="button"
          title="Naast de factuur opslaan"
          disabled={busy}
          onClick={() => void save()}
          className="shrink-0 rounded border border-paper-line px-2 py-0.5 hover:bg-black/5 disabled:opacity-50"
        >
          Opslaan
        </button>
      ) : null}
    </li>
  );
}

function UblPage({ file, invoice, onNotify }: { file: FileEntry; invoice: UblInvoice; onNotify: (n: Notice) => void }) {
  const currency = invoice.currency;
  const credit = invoice.kind === 'creditnota';
  const closing = [
    exemptionText(invoice),
    paymentSentence(invoice),
    otherAccountsSentence(invoice),
    mandateSentence(invoice),
    invoice.payment.terms,
  ]
    .concat(invoice.notes)
    .filter((t): t is string => !!t);
  return (
    <article
      aria-label="E-factuur"
      className="flex min-h-40 flex-col gap-5 bg-paper p-6 text-left text-[11px] leading-snug text-paper-fg shadow-card"
    >
      <header className="flex items-start justify-between gap-4">
        <PartyBlock party={invoice.supplier} bold />
        <div className="shrink-0 text-right">
          <div className={`text-lg uppercase tracking-wide ${muted}`}>{ublTitle(invoice)}</div>
          <div className={`text-[9px] ${muted}`}>{ublBadge(invoice.customization)}</div>
        </div>
      </header>
      <section className="flex gap-6">
        <div className="min-w-0 flex-1">
          <div className={`mb-1 text-[9px] font-semibold uppercase ${muted}`}>{credit ? 'Aan' : 'Factuuradres'}</div>
          <PartyBlock party={invoice.customer} />
        </div>
        <dl className="grid w-[45%] grid-cols-[auto_1fr] gap-x-3 gap-y-0.5">
          {referenceRows(invoice).map(([label, value]) => (
            <div key={label} className="contents">
              <dt className={muted}>{label}</dt>
              <dd className="text-right font-semibold">{value}</dd>
            </div>
          ))}
        </dl>
      </section>
      <table className="w-full border-collapse">
        <thead>
          <tr className={`border-b border-paper-line text-[9px] uppercase ${muted}`}>
            <th className="py-1 pr-2 text-left font-semibold">Omschrijving</th>
            <th className="py-1 pl-2 text-right font-semibold">Aantal</th>
            <th className="py-1 pl-2 text-right font-semibold">Prijs</th>
            <th className="py-1 pl-2 text-right font-semibold">Btw</th>
            <th className="py-1 pl-2 text-right font-semibold">Bedrag</th>
          </tr>
        </thead>
        <tbody>
          {invoice.lines.map((line, i) => (
            <LineRow key={i} line={line} currency={currency} />
          ))}
          {invoice.allowanceCharges.map((a, i) => (
            <tr key={`ac${i}`} className="border-b border-paper-line">
              <td className="py-1.5 pr-2" colSpan={3}>
                {a.reason ?? (a.charge ? 'Toeslag' : 'Korting')}
              </td>
              <td className="py-1.5 pl-2 text-right tabular-nums">
                {a.vatRate === undefined ? '' : `${ublQuantity(a.vatRate)}%`}
              </td>
              <td className="py-1.5 pl-2 text-right tabular-nums">
                {ublMoney(a.charge ? a.amount : -a.amount, currency)}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <dl aria-label="Totalen" className="ml-auto grid w-[55%] grid-cols-[1fr_auto] gap-x-3 gap-y-1">
        {totalRows(invoice).map((row) => (
          <div key={row.label} className={`contents ${row.bold ? 'font-semibold' : ''}`}>
            <dt className={row.bold ? '' : muted}>{row.label}</dt>
            <dd className="text-right tabular-nums">{row.value}</dd>
          </div>
        ))}
      </dl>
      {invoice.doubts ? (
        <p role="note" className="ml-auto w-[55%] text-right text-amber-700">
          {invoice.doubts.join('. ')}. Controleer de bedragen.
        </p>
      ) : null}
      {closing.length || invoice.attachments.length ? (
        <footer className={`flex flex-col gap-1.5 border-t border-paper-line pt-3 ${muted}`}>
          {closing.map((t, i) => (
            <p key={i} className="whitespace-pre-wrap break-words">
              {t}
            </p>
          ))}
          {invoice.attachments.length ? (
            <div className="text-paper-fg">
              <div className="mb-1 font-semibold">Bijlagen</div>
              <ul className="flex flex-col gap-1">
                {invoice.attachments.map((a, i) => (
                  <AttachmentRow key={i} file={file} attachment={a} onNotify={onNotify} />
                ))}
              </ul>
            </div>
          ) : null}
        </footer>
      ) : null}
    </article>
  );
}
