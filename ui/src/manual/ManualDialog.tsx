// "Handleiding": the manual with its contents and search on the left and one long page on the right,
// ending in the change log. Escape closes the enlarged figure first, then the search, then the dialog.
import { DialogFrame, DialogHeader } from '../widgets/DialogFrame';
import { BookOpen, ExternalLink, RotateCcwClock } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { KeyCaps } from '../widgets/KeyCaps';
import { figureUrls } from './figures';
import { manualSections } from './manualContent';
import {
  formatReleaseDate,
  keyParts,
  noMatchText,
  searchManual,
  unlistedOffer,
  type ManualFigure,
  type ManualPlace,
  type ManualSection,
  type Release,
} from './manualModel';
import { releases as allReleases } from './releases';

export interface ManualDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  section: ManualPlace;
  /** The running version, for the "Deze versie" pill. */
  currentVersion: string | null;
  /** The version an update offers, when there is one. */
  offeredVersion?: string | null;
  /** The maker's download page; without it the link is left out. */
  downloadPage?: string;
  openUrl?: (url: string) => void;
  sections?: readonly ManualSection[];
  releases?: readonly Release[];
  figures?: ReadonlyMap<string, string>;
}

export function ManualDialog({
  open,
  onOpenChange,
  section,
  currentVersion,
  offeredVersion = null,
  downloadPage,
  openUrl,
  sections = manualSections,
  releases = allReleases,
  figures = figureUrls,
}: ManualDialogProps) {
  const [query, setQuery] = useState('');
  const [enlarged, setEnlarged] = useState<ManualFigure | null>(null);
  const pane = useRef<HTMLDivElement>(null);
  const shown = useMemo(() => searchManual(sections, query), [sections, query]);
  const searching = query.trim() !== '';

  useEffect(() => {
    if (!open) return;
    setQuery('');
    setEnlarged(null);
    const frame = requestAnimationFrame(() => {
      if (section === 'versies') pane.current?.querySelector('#hb-versies')?.scrollIntoView({ block: 'start' });
      else if (pane.current) pane.current.scrollTop = 0;
    });
    return () => cancelAnimationFrame(frame);
  }, [open, section]);

  const scrollTo = (id: string) => pane.current?.querySelector(`#hb-${id}`)?.scrollIntoView({ block: 'start' });
  const figureOf = (f: ManualFigure) => {
    const url = figures.get(f.image);
    return url ? { ...f, url } : null;
  };

  return (
    <DialogFrame
      open={open}
      onOpenChange={onOpenChange}
      look="glass"
      size="h-[min(860px,calc(100vh-32px))] w-[min(1180px,calc(100vw-32px))]"
      onEscapeKeyDown={(e) => {
        if (enlarged) setEnlarged(null);
        else if (query) setQuery('');
        else return;
        e.preventDefault();
      }}
    >
      <DialogHeader
        tall
        icon={<BookOpen aria-hidden className="size-4 text-accent" />}
        title="Handleiding"
        aside={
          <span className="flex flex-1 items-center gap-1 text-xs text-fg-subtle">
            Ook met <KeyCaps keys={['F1']} /> · alle sneltoetsen met <KeyCaps keys={['?']} />
          </span>
        }
      />
      <div className="flex min-h-0 flex-1">
        <nav aria-label="Inhoud van de handleiding" className="flex w-64 shrink-0 flex-col border-r border-line">
          <div className="p-2">
            <input
              type="search"
              autoFocus
              spellCheck={false}
              value={query}
              onChange={(e) => setQuery(e.target.value)}
              placeholder="Zoeken in de handleiding"
              aria-label="Zoeken in de handleiding"
              className="h-8 w-full rounded-md border border-line bg-surface px-2 text-sm outline-none focus:border-accent"
            />
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-2">
            {shown.length === 0 ? (
              <p className="px-2 py-1 text-xs text-fg-muted">{noMatchText(query)}</p>
            ) : (
              shown.map((s) => (
                <div key={s.id} className="mb-1">
                  <ContentsButton label={s.title} onClick={() => scrollTo(s.id)} strong />
                  {s.topics.map((t) => (
                    <ContentsButton key={t.id} label={t.title} onClick={() => scrollTo(t.id)} />
                  ))}
                </div>
              ))
            )}
            {searching ? null : (
              <>
                <hr className="my-2 border-line" />
                <button
                  type="button"
                  onClick={() => scrollTo('versies')}
                  className="flex w-full items-center gap-1.5 rounded-md px-2 py-1 text-left text-sm font-medium hover:bg-surface-2"
                >
                  <RotateCcwClock aria-hidden className="size-4" /> Versiegeschiedenis
                </button>
              </>
            )}
          </div>
        </nav>
        <div ref={pane} data-testid="handleiding-pagina" className="min-w-0 flex-1 overflow-y-auto px-6 py-5">
          <div className="mx-auto flex max-w-3xl flex-col gap-8">
            {shown.map((s) => (
              <section key={s.id} id={`hb-${s.id}`} aria-label={s.title} className="flex flex-col gap-5">
                <h2 className="border-b border-line pb-1 text-xl font-semibold">{s.title}</h2>
                {s.topics.map((t) => (
                  <article key={t.id} id={`hb-${t.id}`} className="flex flex-col gap-2">
                    <h3 className="text-base font-semibold">{t.title}</h3>
                    {t.text.map((p, i) => (
                      <p key={i} className="text-[13px] leading-relaxed text-fg-muted">
                        <WithKeys text={p} />
                      </p>
                    ))}
                    {t.steps ? (
                      <ol className="list-decimal pl-5 text-[13px] leading-relaxed text-fg-muted">
                        {t.steps.map((step, i) => (
                          <li key={i}>
                            <WithKeys text={step} />
                          </li>
                        ))}
                      </ol>
                    ) : null}
                    <Figures figures={(t.figures ?? []).flatMap((f) => figureOf(f) ?? [])} onEnlarge={setEnlarged} />
                  </article>
                ))}
              </section>
            ))}
            {searching ? null : (
              <ChangeLog
                releases={releases}
                currentVersion={currentVersion}
                offered={unlistedOffer(releases, offeredVersion)}
                downloadPage={downloadPage}
                openUrl={openUrl}
              />
            )}
          </div>
        </div>
      </div>
      {enlarged ? (
        <Enlarged figure={enlarged} url={figures.get(enlarged.image)} onClose={() => setEnlarged(null)} />
      ) : null}
    </DialogFrame>
  );
}

function ContentsButton({ label, onClick, strong }: { label: string; onClick: () => void; strong?: boolean }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className={`block w-full truncate rounded-md px-2 py-1 text-left hover:bg-surface-2 ${
        strong ? 'text-sm font-medium text-fg' : 'pl-5 text-xs text-fg-muted'
      }`}
    >
      {label}
    </button>
  );
}

/** Key combinations written between backticks become key caps. */
function WithKeys({ text }: { text: string }) {
  return (
    <>
      {keyParts(text).map((part, i) =>
        typeof part === 'string' ? (
          part
        ) : (
          <span key={i} className="mx-0.5 inline-flex align-middle">
            <KeyCaps keys={part} />
          </span>
        ),
      )}
    </>
  );
}

function Figures({
  figures,
  onEnlarge,
}: {
  figures: (ManualFigure & { url: string })[];
  onEnlarge: (f: ManualFigure) => void;
}) {
  if (figures.length === 0) return null;
  const twoColumns = figures.length > 1 && figures.every((f) => f.narrow);
  return (
    <div className={`grid gap-3 ${twoColumns ? 'grid-cols-1 lg:grid-cols-2' : 'grid-cols-1'}`}>
      {figures.map((f) => (
        <figure key={f.image} className={`flex flex-col gap-1 ${f.narrow ? 'max-w-[28rem]' : ''}`}>
          <button
            type="button"
            title="Klik om te vergroten"
            onClick={() => onEnlarge(f)}
            className="overflow-hidden rounded-lg border border-line hover:border-accent"
          >
            <img src={f.url} alt={f.alt} loading="lazy" className="block w-full" />
          </button>
          {f.caption ? (
            <figcaption className="text-xs text-fg-subtle">
              <WithKeys text={f.caption} />
            </figcaption>
          ) : null}
        </figure>
      ))}
    </div>
  );
}

function Enlarged({ figure, url, onClose }: { figure: ManualFigure; url: string | undefined; onClose: () => void }) {
  return (
    <button
      type="button"
      aria-label="Afbeelding sluiten"
      onClick={onClose}
      className="absolute inset-0 z-10 flex flex-col items-center justify-center gap-3 bg-black/70 p-6"
    >
      {url ? <img src={url} alt={figure.alt} className="max-h-[calc(100%-3rem)] max-w-full object-contain" /> : null}
      <span className="text-sm text-white/80">{figure.alt} · Esc of klik om te sluiten</span>
    </button>
  );
}

function ChangeLog({
  releases,
  currentVersion,
  offered,
  downloadPage,
  openUrl,
}: {
  releases: readonly Release[];
  currentVersion: string | null;
  offered: string | null;
  downloadPage?: string;
  openUrl?: (url: string) => void;
}) {
  const site = downloadPage ? safeHost(downloadPage) : null;
  return (
    <section id="hb-versies" aria-label="Versiegeschiedenis" className="flex flex-col gap-4">
      <h2 className="flex items-center gap-2 border-b border-line pb-1 text-xl font-semibold">
        <RotateCcwClock aria-hidden className="size-5" /> Versiegeschiedenis
      </h2>
      {offered ? (
        <p className="rounded-lg bg-accent-soft px-3 py-2 text-sm text-fg">
          Versie {offered} is beschikbaar; wat er nieuw is, staat onder Instellingen &gt; Updates en op de website.
        </p>
      ) : null}
      {releases.map((r) => (
        <article key={r.version} aria-label={`Versie ${r.version}`} className="rounded-lg border border-line p-4">
          <div className="flex flex-wrap items-center gap-2">
            <h3 className="text-base font-semibold">Versie {r.version}</h3>
            {r.version === currentVersion ? (
              <span className="rounded-full bg-accent-soft px-2 py-0.5 text-2xs font-medium text-accent">
                Deze versie
              </span>
            ) : null}
            <span className="text-xs text-fg-subtle">{formatReleaseDate(r.date)}</span>
          </div>
          <p className="mt-1 text-[13px] text-fg">{r.summary}</p>
          <ul className="mt-2 list-disc pl-5 text-[13px] leading-relaxed text-fg-muted">
            {r.changes.map((c, i) => (
              <li key={i}>{c}</li>
            ))}
          </ul>
        </article>
      ))}
      {downloadPage && site && openUrl ? (
        <button
          type="button"
          onClick={() => openUrl(`${downloadPage}#versies`)}
          className="flex w-fit items-center gap-1.5 text-sm text-accent hover:underline"
        >
          <ExternalLink aria-hidden className="size-4" /> Downloads en alle versies op {site}
        </button>
      ) : null}
    </section>
  );
}

/** The host of an https address, or null for anything else. */
function safeHost(url: string): string | null {
  try {
    const u = new URL(url);
    return u.protocol === 'https:' ? u.host : null;
  } catch {
    return null;
  }
}
