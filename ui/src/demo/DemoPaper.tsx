// The demo's documents drawn as the paper they stand for: a spreadsheet grid, a till receipt, a bank
// statement or an invoice. Every value is text from the generator.
import type { FileEntry } from '../model/fileEntry';
import { typeNameOf } from '../model/kinds';
import { demoAddress, demoCompany } from './data';
import { lastDayOfMonth } from './dates';
import { demoBankMonth } from './generate';
import type { DemoDocument, DemoDocumentData } from './records';
import { demoTable, type DemoTable } from './texts';
import { NoPreview } from '../documents/preview/notes';

const muted = 'text-paper-muted';
const paper = 'bg-paper text-left text-[11px] leading-snug text-paper-fg shadow-card';

const dutchNumber = new Intl.NumberFormat('nl-NL', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** EUR in the Dutch way ("€ 1.234,56"), other currencies in the American way ("$1,234.56"). */
export function paperMoney(amount: number, currency: string): string {
  if (currency === 'EUR') return `€ ${dutchNumber.format(amount)}`;
  return new Intl.NumberFormat('en-US', { style: 'currency', currency }).format(amount);
}

/** dd-mm-yyyy for EUR documents, dd/mm/yyyy for others. */
export function paperDate(iso: string, currency = 'EUR'): string {
  const [y, m, d] = iso.slice(0, 10).split('-');
  return currency === 'EUR' ? `${d}-${m}-${y}` : `${d}/${m}/${y}`;
}

const monthName = new Intl.DateTimeFormat('nl-NL', { month: 'long', year: 'numeric', timeZone: 'UTC' });

export function DemoPaper({ file, onOpen }: { file: FileEntry; onOpen?: () => void }) {
  const doc = file as DemoDocument;
  const data = doc.extracted;
  if (doc.kind === 'spreadsheet' && (doc.docType === 'overzicht' || doc.docType === 'bankafschrift'))
    return <SheetGrid table={demoTable(doc)} />;
  if (data && doc.docType === 'bon') return <Receipt doc={doc} data={data} />;
  if (data && doc.docType === 'bankafschrift') return <Statement month={data.documentDate.slice(0, 7)} />;
  if (data) return <Invoice doc={doc} data={data} />;
  return <NoPreview file={file} message={`Geen voorbeeld beschikbaar voor ${typeNameOf(file)}`} onOpen={onOpen} />;
}

const columnLetter = (i: number) => String.fromCharCode(65 + i);

function SheetGrid({ table }: { table: DemoTable }) {
  const cell = 'border border-paper-line px-1.5 py-0.5 whitespace-nowrap';
  const head = `${cell} bg-black/5 text-center font-normal ${muted}`;
  const show = (value: string | number, numeric: boolean) => {
    if (!numeric) return typeof value === 'string' && /^\d{4}-\d\d-\d\d$/.test(value) ? paperDate(value) : value;
    return value === 0 ? '' : dutchNumber.format(value as number);
  };
  return (
    <div className={`${paper} overflow-x-auto`} aria-label="Werkblad">
      <table className="border-collapse tabular-nums">
        <thead>
          <tr>
            <th className={head} />
            {table.columns.map((_, i) => (
              <th key={i} className={head}>
                {columnLetter(i)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {[table.columns, ...table.rows].map((row, r) => (
            <tr key={r}>
              <th className={`${head} w-8`}>{r + 1}</th>
              {row.map((value, c) => {
                const numeric = r > 0 && table.numeric[c];
                const negative = numeric && (value as number) < 0;
                return (
                  <td
                    key={c}
                    className={`${cell} ${numeric ? 'text-right' : ''} ${r === 0 ? 'font-semibold' : ''} ${negative ? 'text-red-600' : ''}`}
                  >
                    {r === 0 ? value : show(value, numeric)}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function Receipt({ doc, data }: { doc: DemoDocument; data: DemoDocumentData }) {
  const address = demoAddress(data.counterparty);
  const rate = data.lines[0]?.vatRate ?? 0;
  const euro = (n: number) => `€ ${dutchNumber.format(n)}`;
  const slip = (
    <div
      className="mx-auto w-64 bg-white px-5 py-6 font-mono text-[11px] leading-snug text-neutral-900 shadow-card"
      aria-label="Kassabon"
    >
      <div className="text-center font-bold">{data.counterparty.toUpperCase()}</div>
      <div className="text-center">{address.street}</div>
      <div className="text-center">{`${address.postalZone} ${address.city}`}</div>
      <div className="mt-2 flex justify-between">
        <span>{paperDate(data.documentDate)}</span>
        <span>{doc.modifiedAt.slice(11, 16)}</span>
      </div>
      <div className="my-2 border-t border-dashed border-neutral-400" />
      {data.lines.map((line, i) => (
        <div key={i} className="flex justify-between gap-2">
          <span className="min-w-0 break-words">{`${line.quantity} x ${line.description}`}</span>
          <span className="tabular-nums">{dutchNumber.format(line.quantity * line.unitPrice)}</span>
        </div>
      ))}
      <div className="my-2 border-t border-dashed border-neutral-400" />
      <div className="flex justify-between font-bold">
        <span>TOTAAL</span>
        <span>{euro(data.totalAmount)}</span>
      </div>
      <div className="flex justify-between">
        <span>PIN</span>
        <span>{euro(data.totalAmount)}</span>
      </div>
      <table className="mt-3 w-full tabular-nums">
        <thead>
          <tr>
            <th className="text-left font-normal">BTW</th>
            <th className="text-right font-normal">excl</th>
            <th className="text-right font-normal">btw</th>
            <th className="text-right font-normal">incl</th>
          </tr>
        </thead>
        <tbody>
          <tr>
            <td>{`${Math.round(rate * 100)}%`}</td>
            <td className="text-right">{dutchNumber.format(data.amountExclVat)}</td>
            <td className="text-right">{dutchNumber.format(data.vatAmount)}</td>
            <td className="text-right">{dutchNumber.format(data.totalAmount)}</td>
          </tr>
        </tbody>
      </table>
      <div className="mt-4 text-center">Bedankt en tot ziens!</div>
    </div>
  );
  // A photo of the receipt lies a little askew on a dark table; a scan sits at the top of a page.
  if (doc.kind === 'image')
    return (
      <div className="bg-neutral-800 px-6 py-8">
        <div style={{ transform: 'rotate(1.2deg)' }}>{slip}</div>
      </div>
    );
  return <div className={`${paper} min-h-[560px] px-6 py-8`}>{slip}</div>;
}

const groupedIban = (iban: string) => iban.replace(/(.{4})(?=.)/g, '$1 ');

function Statement({ month }: { month: string }) {
  const m = demoBankMonth(month);
  const last = lastDayOfMonth(month);
  const euro = (n: number) => `€ ${dutchNumber.format(n)}`;
  return (
    <div className={`${paper} flex flex-col gap-4 p-6`} aria-label="Rekeningafschrift">
      <header className="flex items-start justify-between gap-4">
        <div>
          <div className="text-lg font-semibold">Rekeningafschrift</div>
          <div className={muted}>{`Zakelijke rekening · ${demoCompany.name}`}</div>
          <div className="tabular-nums">{groupedIban(m.iban)}</div>
        </div>
        <div className={`text-right ${muted}`}>{monthName.format(new Date(`${month}-01T00:00:00Z`))}</div>
      </header>
      <div className="flex justify-between border-b border-paper-line pb-1">
        <span>{`Beginsaldo per ${paperDate(`${month}-01`)}`}</span>
        <span className="tabular-nums">{euro(m.openingBalance)}</span>
      </div>
      <table className="w-full">
        <tbody>
          {m.transactions.map((t, i) => (
            <tr key={i} className="border-b border-paper-line align-top">
              <td className="whitespace-nowrap py-1 pr-2 tabular-nums">{paperDate(t.date).slice(0, 5)}</td>
              <td className="py-1 pr-2">
                <div className="font-medium">{t.counterparty}</div>
                <div className={muted}>{t.counterIban ? `${t.description} · ${t.counterIban}` : t.description}</div>
              </td>
              <td className={`whitespace-nowrap py-1 text-right tabular-nums ${t.amount > 0 ? 'text-green-700' : ''}`}>
                {t.amount > 0 ? `+${dutchNumber.format(t.amount)}` : dutchNumber.format(t.amount)}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="flex justify-between font-semibold">
        <span>{`Eindsaldo per ${paperDate(last)}`}</span>
        <span className="tabular-nums">{euro(m.closingBalance)}</span>
      </div>
    </div>
  );
}

const labels = {
  nl: {
    title: 'Factuur',
    billTo: 'Factuuradres',
    number: 'Factuurnummer',
    date: 'Factuurdatum',
    due: 'Vervaldatum',
    description: 'Omschrijving',
    quantity: 'Aantal',
    price: 'Prijs',
    vat: 'BTW',
    amount: 'Bedrag',
    subtotal: 'Subtotaal',
    total: 'Totaal',
    reverse: 'BTW verlegd',
  },
  en: {
    title: 'Invoice',
    billTo: 'Bill to',
    number: 'Invoice no.',
    date: 'Invoice date',
    due: 'Due date',
    description: 'Description',
    quantity: 'Qty',
    price: 'Unit price',
    vat: 'VAT',
    amount: 'Amount',
    subtotal: 'Subtotal',
    total: 'Total',
    reverse: 'VAT reverse charged',
  },
};

/** The initials of a name's first two words, for the seller's badge. */
export function initials(name: string): string {
  return name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((w) => w[0].toUpperCase())
    .join('');
}

function Invoice({ doc, data }: { doc: DemoDocument; data: DemoDocumentData }) {
  const en = data.currency !== 'EUR';
  const l = en ? labels.en : labels.nl;
  const sale = doc.docType === 'verkoopfactuur';
  const money = (n: number) => paperMoney(n, data.currency);
  const date = (iso: string) => paperDate(iso, data.currency);
  const seller = sale ? demoCompany.name : data.counterparty;
  const sellerAddress = sale ? demoCompany.address : demoAddress(data.counterparty, data.currency).text;
  const buyer = sale ? data.counterparty : demoCompany.name;
  const buyerAddress = sale ? demoAddress(data.counterparty).text : demoCompany.address;
  const rate = data.lines[0]?.vatRate ?? 0;
  const due = date(data.dueDate ?? data.documentDate);
  const number = data.invoiceNumber ?? '';
  const footer = data.iban
    ? en
      ? `Please transfer ${money(data.totalAmount)} before ${due} to IBAN ${data.iban}, ${seller}, quoting ${number}.`
      : `Wij verzoeken u het bedrag van ${money(data.totalAmount)} vóór ${due} over te maken op IBAN ${data.iban} t.n.v. ${seller}, o.v.v. ${number}.`
    : en
      ? 'Paid by credit card ending in 4242. No action required.'
      : 'Betaald met creditcard.';
  return (
    <div className={`${paper} flex min-h-40 flex-col gap-5 p-6`} aria-label={l.title}>
      <header className="flex items-start justify-between gap-4">
        <div className="flex items-start gap-3">
          <div
            className="flex h-10 w-10 shrink-0 items-center justify-center bg-paper-fg text-sm font-bold text-paper"
            aria-hidden
          >
            {initials(seller)}
          </div>
          <div className="min-w-0">
            <div className="text-[13px] font-semibold">{seller}</div>
            <div className={muted}>{sellerAddress}</div>
            {sale ? (
              <>
                <div className={muted}>{`KvK ${demoCompany.kvk}`}</div>
                <div className={muted}>{`BTW ${demoCompany.vatNumber}`}</div>
              </>
            ) : data.vatNumber ? (
              <div className={muted}>{`${l.vat} ${data.vatNumber}`}</div>
            ) : null}
          </div>
        </div>
        <div className={`text-lg uppercase tracking-wide ${muted}`}>{l.title}</div>
      </header>
      <section className="flex gap-6">
        <div className="min-w-0 flex-1">
          <div className={`mb-1 text-[9px] font-semibold uppercase ${muted}`}>{l.billTo}</div>
          <div className="font-semibold">{buyer}</div>
          <div className={muted}>{buyerAddress}</div>
        </div>
        <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-0.5">
          <dt className={muted}>{l.number}</dt>
          <dd>{number}</dd>
          <dt className={muted}>{l.date}</dt>
          <dd>{date(data.documentDate)}</dd>
          <dt className={muted}>{l.due}</dt>
          <dd>{due}</dd>
        </dl>
      </section>
      <table className="w-full">
        <thead>
          <tr className={`border-b border-paper-line text-[9px] uppercase ${muted}`}>
            <th className="py-1 pr-2 text-left font-semibold">{l.description}</th>
            <th className="py-1 pl-2 text-right font-semibold">{l.quantity}</th>
            <th className="py-1 pl-2 text-right font-semibold">{l.price}</th>
            <th className="py-1 pl-2 text-right font-semibold">{l.vat}</th>
            <th className="py-1 pl-2 text-right font-semibold">{l.amount}</th>
          </tr>
        </thead>
        <tbody>
          {data.lines.map((line, i) => (
            <tr key={i} className="border-b border-paper-line align-top">
              <td className="py-1.5 pr-2">{line.description}</td>
              <td className="py-1.5 pl-2 text-right tabular-nums">{line.quantity}</td>
              <td className="whitespace-nowrap py-1.5 pl-2 text-right tabular-nums">{money(line.unitPrice)}</td>
              <td className="py-1.5 pl-2 text-right tabular-nums">{`${Math.round(line.vatRate * 100)}%`}</td>
              <td className="whitespace-nowrap py-1.5 pl-2 text-right tabular-nums">
                {money(line.quantity * line.unitPrice)}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <dl className="ml-auto grid w-1/2 grid-cols-[1fr_auto] gap-x-3 gap-y-0.5 tabular-nums">
        <dt>{l.subtotal}</dt>
        <dd className="text-right">{money(data.amountExclVat)}</dd>
        <dt>{rate === 0 ? l.reverse : `${l.vat} ${Math.round(rate * 100)}%`}</dt>
        <dd className="text-right">{money(data.vatAmount)}</dd>
        <dt className="border-t border-paper-line pt-1 font-semibold">{l.total}</dt>
        <dd className="border-t border-paper-line pt-1 text-right font-semibold">{money(data.totalAmount)}</dd>
      </dl>
      <footer className={`border-t border-paper-line pt-3 ${muted}`}>{footer}</footer>
    </div>
  );
}
