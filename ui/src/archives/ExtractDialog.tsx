// "Uitpakken": one or more archives into a folder, each in a folder of its own or not, with the password
// asked when the archive needs one. The password lives in this dialog's state for the running extraction
// only; it is never stored and is gone when the dialog closes.
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { FolderOpen, Lock, PackageOpen } from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import { formatCount, formatSize } from '../model/format';
import { DialogFrame, DialogHeader } from '../widgets/DialogFrame';
import { displayName } from '../platform/path';
import type { FolderPicker } from '../platform/pickFolder';
import { archiveFolderName } from './entryTree';
import { Button } from '../widgets/Button';
import {
  archiveFailure,
  archiveInfo,
  extractWithProgress,
  type ArchiveInfo,
  type ExtractOptions,
  type ExtractResult,
} from './services';

export interface ExtractRequest {
  archives: FileEntry[];
  /** The folder of the first archive, else the open folder. */
  defaultTarget: string;
}

export interface ExtractCommands {
  info: (path: string, password: string | null) => Promise<ArchiveInfo>;
  extract: (
    path: string,
    options: ExtractOptions,
    onProgress: (done: number, total: number) => void,
  ) => Promise<ExtractResult>;
}

const hostCommands: ExtractCommands = { info: archiveInfo, extract: extractWithProgress };

type PasswordState = 'nodig' | 'onjuist' | null;

interface Progress {
  index: number;
  done: number;
  total: number;
}

export const WRONG_PASSWORD_TEXT = 'Dat wachtwoord klopt niet. Probeer het opnieuw.';
export const PASSWORD_NEEDED_TEXT = 'Dit archief is beveiligd met een wachtwoord.';

const files = (n: number) => `${formatCount(n)} ${n === 1 ? 'bestand' : 'bestanden'}`;

/** "{format} · {n} bestanden in {n} mappen · {size} uitgepakt (eerste van {n})". */
export function infoSummary(info: ArchiveInfo, archives: number): string {
  let text = `${info.format} · ${files(info.files)}`;
  if (info.folders > 0) text += ` in ${formatCount(info.folders)} ${info.folders === 1 ? 'map' : 'mappen'}`;
  if (info.totalSize > 0) text += ` · ${formatSize(info.totalSize)} uitgepakt`;
  if (archives > 1) text += ` (eerste van ${formatCount(archives)})`;
  return text;
}

export function progressText(p: Progress, archives: number): string {
  const prefix = archives > 1 ? `Archief ${p.index + 1} van ${archives}: ` : '';
  return prefix + (p.total > 0 ? `${formatCount(p.done)} van ${formatCount(p.total)} bestanden` : 'Bezig…');
}

export function progressPercent(p: Progress): number {
  return p.total > 0 ? Math.round((Math.min(p.done, p.total) / p.total) * 100) : 0;
}

/** The first archive's contents, read anew for each request, with the form's state that starts over. */
function useArchiveForm(request: ExtractRequest | null, commands: ExtractCommands) {
  const [target, setTarget] = useState('');
  const [newFolder, setNewFolder] = useState(true);
  const [name, setName] = useState('');
  const [openAfter, setOpenAfter] = useState(true);
  const [password, setPassword] = useState('');
  const [passwordState, setPasswordState] = useState<PasswordState>(null);
  const [info, setInfo] = useState<ArchiveInfo | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [progress, setProgress] = useState<Progress | null>(null);

  useEffect(() => {
    setTarget(request?.defaultTarget ?? '');
    setNewFolder(true);
    setName(request?.archives.length === 1 ? archiveFolderName(request.archives[0].name) : '');
    setOpenAfter(true);
    setPassword('');
    setPasswordState(null);
    setInfo(null);
    setError(null);
    setProgress(null);
    const first = request?.archives[0]?.path;
    if (!first) return;
    let live = true; // an answer for an earlier set of archives is dropped
    setLoading(true);
    commands.info(first, null).then(
      (i) => {
        if (!live) return;
        setLoading(false);
        setInfo(i);
        if (i.encrypted) setPasswordState('nodig');
      },
      (e: unknown) => {
        if (!live) return;
        setLoading(false);
        const f = archiveFailure(e);
        if (f.kind === 'error') setError(f.text);
        else setPasswordState('nodig');
      },
    );
    return () => {
      live = false;
    };
  }, [request, commands]);

  return {
    target,
    setTarget,
    newFolder,
    setNewFolder,
    name,
    setName,
    openAfter,
    setOpenAfter,
    password,
    setPassword,
    passwordState,
    setPasswordState,
    info,
    loading,
    error,
    setError,
    progress,
    setProgress,
  };
}

/** The line about the archive's contents, and the hint under the folder choice. */
function formTexts(form: ReturnType<typeof useArchiveForm>, archives: number): { summary: string; hint: string } {
  const { info, passwordState, loading, newFolder } = form;
  let summary = '';
  if (info) summary = infoSummary(info, archives);
  else if (passwordState) summary = 'Beveiligd archief: de inhoud is pas te zien met het wachtwoord.';
  else if (loading) summary = 'Inhoud lezen…';
  let hint =
    'De bestanden komen in de gekozen map. Bestaande bestanden blijven staan; een nieuw bestand met dezelfde naam krijgt een nummer.';
  if (newFolder && info?.singleRoot)
    hint = `Het archief bevat al één map (${displayName(info.singleRoot)}); de inhoud daarvan komt direct in de nieuwe map, zonder dubbele map.`;
  else if (newFolder) hint = 'Bestaat de map al, dan krijgt de nieuwe een nummer, bijv. "Facturen (2)".';
  return { summary, hint };
}

function TargetField({
  target,
  defaultTarget,
  busy,
  onChoose,
  onReset,
}: {
  target: string;
  defaultTarget: string | undefined;
  busy: boolean;
  onChoose: () => void;
  onReset: () => void;
}) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-xs font-medium">Uitpakken naar</span>
      <div className="flex items-center gap-2">
        <input
          readOnly
          aria-label="Doelmap"
          value={displayName(target)}
          title={displayName(target)}
          className="min-w-0 flex-1 truncate rounded-md border border-line bg-surface-2 px-2 py-1 font-mono text-xs"
        />
        <Button look="dialog" disabled={busy} className="flex items-center gap-1 text-xs" onClick={onChoose}>
          <FolderOpen aria-hidden className="h-3.5 w-3.5" /> Andere map…
        </Button>
      </div>
      {defaultTarget !== undefined && target !== defaultTarget ? (
        <button
          type="button"
          disabled={busy}
          className="self-start text-xs text-accent hover:underline"
          onClick={onReset}
        >
          Terug naar de open map
        </button>
      ) : null}
    </div>
  );
}

function ExtractProgress({ progress, archives }: { progress: Progress; archives: number }) {
  return (
    <div className="flex flex-col gap-1" data-testid="extract-progress">
      <div className="flex justify-between text-xs text-fg-muted">
        <span>{progressText(progress, archives)}</span>
        {progress.total > 0 ? <span>{progressPercent(progress)}%</span> : null}
      </div>
      <div
        role="progressbar"
        aria-label="Voortgang"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={progress.total > 0 ? progressPercent(progress) : undefined}
        className="h-1.5 overflow-hidden rounded-full bg-surface-3"
      >
        <div className="h-full bg-accent" style={{ width: `${progressPercent(progress)}%` }} />
      </div>
    </div>
  );
}

export function ExtractDialog({
  request,
  pickFolder,
  onClose,
  onDone,
  commands = hostCommands,
}: {
  request: ExtractRequest | null;
  pickFolder: FolderPicker;
  onClose: () => void;
  /** Every archive was extracted: report it and show the result. */
  onDone: (results: ExtractResult[], target: string, openAfter: boolean) => void;
  commands?: ExtractCommands;
}) {
  const archives = request?.archives ?? [];
  const one = archives.length === 1;
  const form = useArchiveForm(request, commands);
  const { target, setTarget, newFolder, name, password, passwordState, error, setError, progress, setProgress } = form;
  const nameField = useRef<HTMLInputElement>(null);
  const passwordField = useRef<HTMLInputElement>(null);
  const submit = useRef<HTMLButtonElement>(null);
  const busy = progress !== null;

  useEffect(() => {
    if (passwordState) passwordField.current?.focus();
  }, [passwordState]);

  const run = async (e?: FormEvent) => {
    e?.preventDefault();
    if (!request || busy) return;
    if (newFolder && one && !name.trim()) {
      setError('Geef de nieuwe map een naam.');
      return;
    }
    setError(null);
    const results: ExtractResult[] = [];
    try {
      for (const [index, archive] of request.archives.entries()) {
        setProgress({ index, done: 0, total: 0 });
        const folder = newFolder ? (one ? name.trim() : archiveFolderName(archive.name)) : null;
        const result = await commands.extract(
          archive.path ?? archive.id,
          { target, folder, password: password || null, only: null },
          (done, total) => setProgress({ index, done, total }),
        );
        results.push(result);
      }
    } catch (err) {
      // Archives already extracted stay so; the user corrects and tries again.
      const f = archiveFailure(err);
      if (f.kind === 'password-wrong') {
        form.setPasswordState('onjuist');
        setError(WRONG_PASSWORD_TEXT);
      } else if (f.kind === 'password-needed') {
        form.setPasswordState('nodig');
        setError(PASSWORD_NEEDED_TEXT);
      } else {
        setError(f.text);
      }
      return;
    } finally {
      setProgress(null);
    }
    onDone(results, target, form.openAfter);
  };

  const chooseTarget = async () => {
    const chosen = await pickFolder(target, 'Uitpakken naar');
    if (chosen) setTarget(chosen);
  };

  const title = one
    ? `Uitpakken · ${displayName(archives[0].name)}`
    : `Uitpakken · ${formatCount(archives.length)} archieven`;
  const { summary, hint } = formTexts(form, archives.length);

  return (
    <DialogFrame
      open={request !== null}
      busy={busy}
      onOpenChange={(o) => !o && onClose()}
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        (one ? nameField.current : null)?.select();
        (one ? nameField.current : submit.current)?.focus();
      }}
      size="w-[min(560px,calc(100vw-32px))]"
    >
      <DialogHeader busy={busy} icon={<PackageOpen aria-hidden className="h-4 w-4 text-fg-muted" />} title={title} />
      <form className="flex flex-col gap-3 p-4 text-sm" onSubmit={(e) => void run(e)}>
        {summary ? (
          <p className="text-xs text-fg-muted" data-testid="extract-summary">
            {summary}
          </p>
        ) : null}
        <TargetField
          target={target}
          defaultTarget={request?.defaultTarget}
          busy={busy}
          onChoose={() => void chooseTarget()}
          onReset={() => request && setTarget(request.defaultTarget)}
        />
        <div className="flex flex-col gap-1">
          <Check checked={newFolder} disabled={busy} onChange={form.setNewFolder}>
            {one ? 'In een nieuwe map' : 'Elk archief in een eigen map (met de naam van het archief)'}
          </Check>
          {one && newFolder ? (
            <input
              ref={nameField}
              aria-label="Naam van de nieuwe map"
              value={name}
              disabled={busy}
              spellCheck={false}
              onFocus={(e) => e.currentTarget.select()}
              onChange={(e) => form.setName(e.currentTarget.value)}
              className="ml-6 rounded-md border border-line bg-surface px-2 py-1"
            />
          ) : null}
          <p className="ml-6 text-xs text-fg-muted">{hint}</p>
        </div>
        {passwordState ? (
          <label className="flex flex-col gap-1">
            <span className="flex items-center gap-1 text-xs font-medium">
              <Lock aria-hidden className="h-3.5 w-3.5" /> Wachtwoord van het archief
            </span>
            <input
              ref={passwordField}
              type="password"
              autoComplete="off"
              value={password}
              disabled={busy}
              aria-invalid={passwordState === 'onjuist' ? true : undefined}
              onChange={(e) => form.setPassword(e.currentTarget.value)}
              className={`rounded-md border bg-surface px-2 py-1 ${passwordState === 'onjuist' ? 'border-red-500' : 'border-line'}`}
            />
          </label>
        ) : null}
        <Check checked={form.openAfter} disabled={busy} onChange={form.setOpenAfter}>
          Map openen na uitpakken
        </Check>
        {progress ? <ExtractProgress progress={progress} archives={archives.length} /> : null}
        {error ? (
          <p role="alert" className="text-xs text-red-600 dark:text-red-400">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button look="dialog" disabled={busy} onClick={onClose}>
            Annuleren
          </Button>
          <Button
            ref={submit}
            look="primary"
            type="submit"
            disabled={busy || (passwordState !== null && password === '')}
          >
            Uitpakken
          </Button>
        </div>
      </form>
    </DialogFrame>
  );
}

function Check(p: { checked: boolean; disabled: boolean; onChange: (on: boolean) => void; children: ReactNode }) {
  return (
    <label className="flex items-center gap-2">
      <input
        type="checkbox"
        checked={p.checked}
        disabled={p.disabled}
        onChange={(e) => p.onChange(e.currentTarget.checked)}
      />
      {p.children}
    </label>
  );
}
