// What the selection mode found in a frame, with one button per thing worth copying.
import { X } from 'lucide-react';
import { formatIban } from '../../model/iban';
import type { RegionFindings } from './regionText';

export const NO_REGION_TEXT = 'Geen tekst gevonden. Probeer een ruimer kader.';

export function RegionTextCard({
  findings,
  onClose,
  onCopy,
}: {
  findings: RegionFindings;
  onClose: () => void;
  onCopy: (text: string, label: string) => void;
}) {
  const chips: { label: string; shown: string; copied: string }[] = [
    ...findings.ibans.map((i) => ({ label: 'IBAN', shown: formatIban(i), copied: i })),
    ...findings.amounts.map((a) => ({ label: 'Bedrag', shown: a, copied: a })),
    ...findings.dates.map((d) => ({ label: 'Datum', shown: d, copied: d })),
  ];
  return (
    <section
      aria-label="Herkende tekst"
      className="absolute inset-x-3 bottom-3 z-20 flex max-h-[45%] flex-col gap-2 rounded-lg border border-line bg-surface p-3 text-sm shadow-floating"
    >
      <header className="flex items-center gap-2">
        <h2 className="font-medium text-fg">Herkende tekst</h2>
        <span className="text-xs text-fg-subtle">Esc sluit</span>
        <button
          type="button"
          aria-label="Sluiten"
          title="Sluiten"
          onClick={onClose}
          className="ml-auto rounded-md p-1 text-fg hover:bg-surface-2"
        >
          <X className="h-4 w-4" aria-hidden />
        </button>
      </header>
      {findings.text ? (
        <>
          <pre className="min-h-0 select-text overflow-auto whitespace-pre-wrap rounded-md bg-surface-2 p-2 font-mono text-xs text-fg">
            {findings.text}
          </pre>
          <div className="flex flex-wrap gap-1.5">
            <button
              type="button"
              autoFocus
              onClick={() => onCopy(findings.text, 'Tekst')}
              className="rounded-md bg-accent px-2 py-1 text-xs font-medium text-white hover:bg-accent/90"
            >
              Kopieer tekst
            </button>
            {chips.map((c) => (
              <button
                key={`${c.label}:${c.copied}`}
                type="button"
                title={`${c.label} kopiëren`}
                onClick={() => onCopy(c.copied, c.label)}
                className="rounded-md border border-line px-2 py-1 text-xs text-fg hover:bg-surface-2"
              >
                <span className="text-fg-subtle">{c.label}</span> <span className="tabular-nums">{c.shown}</span>
              </button>
            ))}
          </div>
        </>
      ) : (
        <p className="text-fg-subtle">{NO_REGION_TEXT}</p>
      )}
    </section>
  );
}
