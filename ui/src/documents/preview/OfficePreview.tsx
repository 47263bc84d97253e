// Word and Excel files: a quick view made here (workbooks as sheets, Word as cleaned HTML) and an exact
// view, the PDF that the Office program makes on this computer.
import { useEffect, useState, type MouseEvent } from 'react';
import { FileText, Sheet } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { errorText } from '../../common/errors';
import { invoke } from '../../platform';
import { officePreviewPdf } from '../services';
import { EXCEL_EXTENSIONS } from './routes';
import { cellText, numericSheetColumns, type Cell } from './sheet';
import { promiseCache } from '../../common/fifoPromiseCache';
import { wordErrorText, wordHtml } from './wordHtml';
import { LoadingNote, WarningNote } from './notes';
import { SheetGrid } from './TextPreview';
import { PdfPreview } from './PdfPreview';
import { Tab, TabStrip } from '../../widgets/Tabs';

const QUICK = new Set<string>([...EXCEL_EXTENSIONS, 'docx', 'docm']);

export function officeProgram(extension: string): 'Excel' | 'Word' {
  return (EXCEL_EXTENSIONS as readonly string[]).includes(extension) ? 'Excel' : 'Word';
}

export function hasQuickView(extension: string): boolean {
  return QUICK.has(extension);
}

export function OfficePreview({ file, width, zoom }: { file: FileEntry; width: number; zoom: number }) {
  const program = officeProgram(file.extension);
  const quick = hasQuickView(file.extension);
  const [mode, setMode] = useState<'snel' | 'exact'>(quick ? 'snel' : 'exact');
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-2 text-xs text-fg-subtle">
        <span>
          {mode === 'snel'
            ? 'Snelle weergave: de inhoud, zonder de exacte opmaak'
            : `Exacte weergave, gemaakt door ${program} (of LibreOffice) op deze pc`}
        </span>
        {quick ? (
          <button
            type="button"
            onClick={() => setMode((m) => (m === 'snel' ? 'exact' : 'snel'))}
            className="shrink-0 rounded-md border border-line bg-surface px-2 py-1 text-fg hover:bg-surface-2"
          >
            {mode === 'snel' ? `Exacte weergave (${program})` : 'Snelle weergave'}
          </button>
        ) : null}
      </div>
      {mode === 'exact' ? (
        <ExactPreview file={file} width={width} zoom={zoom} program={program} startAtOnce={quick} />
      ) : program === 'Excel' ? (
        <WorkbookView file={file} />
      ) : (
        <WordQuickView file={file} />
      )}
    </div>
  );
}

export interface SheetPreview {
  name: string;
  hidden: boolean;
  rows: Cell[][];
  totalRows: number;
  totalColumns: number;
}

declare module '../../platform/invoke' {
  interface CommandAnswers {
    read_spreadsheet: SheetPreview[];
  }
}

const workbooks = promiseCache<SheetPreview[]>(20);

function readWorkbook(file: FileEntry): Promise<SheetPreview[]> {
  return workbooks(`${file.path}|${file.modifiedAt}`, () => invoke('read_spreadsheet', { path: file.path! }));
}

export function firstShownSheet(sheets: readonly SheetPreview[]): number {
  const i = sheets.findIndex((s) => !s.hidden);
  return i < 0 ? 0 : i;
}

const count = new Intl.NumberFormat('nl-NL');

export function truncationNote(sheet: SheetPreview): string | null {
  const rows = sheet.rows.length;
  const columns = sheet.rows[0]?.length ?? 0;
  if (sheet.totalRows <= rows && sheet.totalColumns <= columns) return null;
  return `Voorbeeld van de eerste ${count.format(rows)} rijen en ${count.format(columns)} kolommen; het werkblad heeft er ${count.format(sheet.totalRows)} en ${count.format(sheet.totalColumns)}.`;
}

type Loaded<T> = { value: T } | { error: string } | null;

function useLoaded<T>(load: () => Promise<T>, deps: readonly unknown[]): Loaded<T> {
  const [state, setState] = useState<Loaded<T>>(null);
  useEffect(() => {
    let cancelled = false;
    load().then(
      (value) => !cancelled && setState({ value }),
      (e: unknown) => !cancelled && setState({ error: errorText(e) }),
    );
    return () => {
      cancelled = true;
    };
    // The caller names what the load depends on.
  }, deps);
  return state;
}

export function WorkbookView({ file, read = readWorkbook }: { file: FileEntry; read?: typeof readWorkbook }) {
  const loaded = useLoaded(() => read(file), [file.path, file.modifiedAt]);
  const [selected, setSelected] = useState<number | null>(null);
  if (!loaded) return <LoadingNote text="Werkboek lezen…" />;
  if ('error' in loaded) return <WarningNote text={loaded.error} />;
  const sheets = loaded.value;
  if (sheets.length === 0) return <p className="py-6 text-center text-sm text-fg-subtle">Dit werkblad is leeg.</p>;
  const index = selected ?? firstShownSheet(sheets);
  const sheet = sheets[index];
  return (
    <div className="flex flex-col gap-2">
      {sheets.length > 1 ? (
        <TabStrip
          label="Werkbladen"
          value={String(index)}
          onChange={(i) => setSelected(Number(i))}
          className="flex flex-wrap gap-1"
        >
          {sheets.map((s, i) => (
            <Tab
              key={i}
              value={String(i)}
              look="chip"
              title={s.hidden ? 'Verborgen werkblad' : undefined}
              className={s.hidden ? 'italic' : undefined}
            >
              <Sheet className="h-3.5 w-3.5" aria-hidden />
              {s.hidden && !/verborgen/i.test(s.name) ? `${s.name} (verborgen)` : s.name}
            </Tab>
          ))}
        </TabStrip>
      ) : null}
      <SheetBody key={index} sheet={sheet} />
    </div>
  );
}

function SheetBody({ sheet }: { sheet: SheetPreview }) {
  if (sheet.rows.length === 0) return <p className="py-6 text-center text-sm text-fg-subtle">Dit werkblad is leeg.</p>;
  const width = Math.max(1, ...sheet.rows.map((r) => r.length));
  const rows = sheet.rows.map((r) => Array.from({ length: width }, (_, c) => r[c] ?? null));
  const numeric = numericSheetColumns(rows);
  const note = truncationNote(sheet);
  return (
    <>
      <SheetGrid<Cell> columns={rows[0]} rows={rows.slice(1)} numeric={numeric} format={cellText} />
      {note ? <p className="text-xs text-fg-subtle">{note}</p> : null}
    </>
  );
}

const openUrl = (url: string) => invoke('plugin:opener|open_url', { url });

export function WordQuickView({
  file,
  read = wordHtml,
  open = openUrl,
}: {
  file: FileEntry;
  read?: typeof wordHtml;
  open?: (url: string) => Promise<unknown>;
}) {
  const loaded = useLoaded(() => read(file), [file.path, file.modifiedAt]);
  const [linkError, setLinkError] = useState<string | null>(null);
  if (!loaded) return <LoadingNote text="Document lezen…" />;
  if ('error' in loaded) return <WarningNote text={wordErrorText(loaded.error)} />;
  if (loaded.value.trim() === '') {
    return <p className="bg-white p-6 text-xs text-paper-fg shadow-card">Dit document heeft geen tekst.</p>;
  }
  const openLink = (e: MouseEvent<HTMLDivElement>) => {
    const link = e.target instanceof Element ? e.target.closest('a') : null;
    if (!link) return;
    e.preventDefault();
    const href = link.getAttribute('href');
    if (!href) return;
    setLinkError(null);
    open(href).catch((err: unknown) => setLinkError(`Koppeling openen lukte niet: ${errorText(err)}`));
  };
  return (
    <>
      {linkError && <WarningNote text={linkError} />}
      <div
        className="od-word bg-white p-6 text-left text-xs text-neutral-900 shadow-card"
        onClick={openLink}
        dangerouslySetInnerHTML={{ __html: loaded.value }}
      />
    </>
  );
}

type Phase =
  { phase: 'wacht' } | { phase: 'bezig' } | { phase: 'klaar'; path: string } | { phase: 'fout'; message: string };

export function ExactPreview({
  file,
  width,
  zoom,
  program,
  startAtOnce,
  render = officePreviewPdf,
}: {
  file: FileEntry;
  width: number;
  zoom: number;
  program: string;
  startAtOnce: boolean;
  render?: (path: string) => Promise<string>;
}) {
  const [state, setState] = useState<Phase>({ phase: startAtOnce ? 'bezig' : 'wacht' });
  const [started, setStarted] = useState(startAtOnce);
  useEffect(() => {
    if (!started || !file.path) return;
    let cancelled = false;
    setState({ phase: 'bezig' });
    render(file.path).then(
      (path) => !cancelled && setState({ phase: 'klaar', path }),
      (e: unknown) => !cancelled && setState({ phase: 'fout', message: errorText(e) }),
    );
    return () => {
      cancelled = true;
    };
  }, [started, file.path, render]);
  switch (state.phase) {
    case 'wacht':
      return (
        <div className="flex flex-col items-center gap-3 py-8 text-center text-sm text-fg-subtle">
          <FileText className="h-10 w-10" aria-hidden />
          <p>Dit formaat toont de app via {program} op deze pc; dat duurt een paar seconden.</p>
          <button
            type="button"
            onClick={() => setStarted(true)}
            className="rounded-md border border-line bg-surface px-3 py-1.5 text-fg hover:bg-surface-2"
          >
            Voorbeeld maken met {program}
          </button>
        </div>
      );
    case 'bezig':
      return <LoadingNote text={`${program} maakt de exacte weergave…`} />;
    case 'fout':
      return <WarningNote text={state.message} />;
    case 'klaar': {
      const derived: FileEntry = {
        ...file,
        id: `${file.id}#voorbeeld`,
        path: state.path,
        kind: 'pdf',
        extension: 'pdf',
      };
      return <PdfPreview file={derived} width={width} quality={zoom} />;
    }
  }
}
