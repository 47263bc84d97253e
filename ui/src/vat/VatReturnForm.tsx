// The return form in whole euros, as the user copies it into the VAT return: small in the side pane,
// large (every amount a copy button) when enlarged.
import { formatCount, formatMoney } from '../model/format';
import { exactBalanceNote } from './vatView';
import { roundInFavour, type RubriekLine, type WholeEuros } from './vatReturn';

export type CopyValue = (text: string, label: string) => void;

interface Props {
  rubrieken: readonly RubriekLine[];
  whole: WholeEuros;
  balance: number;
  size: 'small' | 'large';
  onCopy?: CopyValue;
}

const wholeText = (n: number) => formatCount(n);

function Cell({
  line,
  field,
  whole,
  size,
  onCopy,
}: {
  line: RubriekLine;
  field: 'omzet' | 'btw';
  whole: WholeEuros;
  size: Props['size'];
  onCopy?: CopyValue;
}) {
  const value = line[field];
  if (value === undefined) return <span />;
  if (value === null)
    return (
      <span
        title={line.hint ?? 'Volgt niet uit de documenten: zelf invullen'}
        className="justify-self-end rounded border border-dashed border-line px-1.5 text-fg-muted"
      >
        € {line.hint ?? 'zelf'}
      </span>
    );
  if (line.computed) {
    const n = line.code === '5a' ? whole.verschuldigd : whole.eindtotaal;
    return (
      <span title="Rekent de aangifte zelf uit" className="justify-self-end tabular-nums">
        € {wholeText(n)}
      </span>
    );
  }
  const n = roundInFavour(value, field === 'btw' && line.code === '5b' ? 'voorbelasting' : field);
  const title = `Exact ${formatMoney(value)}; afgerond in je voordeel`;
  if (size === 'large' && onCopy)
    return (
      <button
        type="button"
        title={`${title}. Klik om ${n} te kopiëren`}
        onClick={() => onCopy(String(n), `Rubriek ${line.code} ${field === 'omzet' ? 'omzet' : 'omzetbelasting'}`)}
        className="justify-self-end rounded px-1 tabular-nums hover:bg-surface-3"
      >
        € {wholeText(n)}
      </button>
    );
  return (
    <span title={title} className="justify-self-end tabular-nums">
      € {wholeText(n)}
    </span>
  );
}

/** A label that may break after each "/", as in "Leveringen/diensten". */
function breakableLabel(label: string) {
  return label.split('/').flatMap((part, i) => (i === 0 ? [part] : ['/', <wbr key={i} />, part]));
}

export function VatReturnForm({ rubrieken, whole, balance, size, onCopy }: Props) {
  const groups: RubriekLine[][] = [];
  for (const l of rubrieken) {
    if (l.group || groups.length === 0) groups.push([]);
    groups[groups.length - 1].push(l);
  }
  // In the side pane the form is small: its labels wrap in the room the amounts leave them.
  const text = size === 'large' ? 'text-sm' : 'text-2xs';
  const columns =
    size === 'large'
      ? 'grid-cols-[2.5rem_minmax(0,1fr)_6.5rem_6.5rem] gap-x-2'
      : 'grid-cols-[1.5rem_minmax(0,1fr)_5.5rem_5.5rem] gap-x-1.5';
  return (
    <div role="table" aria-label="Aangifte omzetbelasting" className={`flex flex-col gap-2 ${text}`}>
      {groups.map((g) => {
        const omzet = g.some((l) => l.omzet !== undefined);
        const btw = g.some((l) => l.btw !== undefined);
        return (
          <div key={g[0].code || 'eind'} className={`grid ${columns} items-center gap-y-0.5`}>
            {g[0].group ? (
              <div role="row" className="contents">
                <span role="columnheader" className="col-span-2 font-medium">
                  {g[0].group}
                </span>
                <span role="columnheader" className="justify-self-end text-fg-muted">
                  {omzet ? 'Omzet' : ''}
                </span>
                <span role="columnheader" className="justify-self-end text-fg-muted">
                  {btw ? 'Omzetbelasting' : ''}
                </span>
              </div>
            ) : null}
            {g.map((l) => (
              <div
                key={l.code || l.label}
                role="row"
                aria-label={l.code ? `Rubriek ${l.code}` : l.label}
                className="contents"
              >
                <span
                  className={l.code === '' ? 'col-span-2 border-t border-line pt-1 font-semibold' : 'text-fg-muted'}
                >
                  {l.code === '' ? l.label : l.code}
                </span>
                {l.code === '' ? null : <span className="break-words">{breakableLabel(l.label)}</span>}
                <Cell line={l} field="omzet" whole={whole} size={size} onCopy={onCopy} />
                <span
                  className={
                    l.code === '' ? 'justify-self-end border-t border-line pt-1 font-semibold' : 'justify-self-end'
                  }
                >
                  <Cell line={l} field="btw" whole={whole} size={size} onCopy={onCopy} />
                </span>
              </div>
            ))}
          </div>
        );
      })}
      <p className="text-xs text-fg-muted">
        Hele euro&apos;s, afgerond in je voordeel (omzet en verschuldigde btw naar beneden, voorbelasting naar boven).
        {exactBalanceNote(whole.eindtotaal, balance)} Velden met &quot;zelf&quot; volgen niet uit de documenten.
        Indicatief: controleer de aangifte voordat je hem indient.
        {size === 'large' ? ' Klik op een bedrag om het te kopiëren.' : ''}
      </p>
    </div>
  );
}
