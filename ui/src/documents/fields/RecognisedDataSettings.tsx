// The settings of the recognised-data panel, drawn with the settings dialog's own switch rows.
import type { ComponentType, ReactNode } from 'react';
import * as RadioGroup from '@radix-ui/react-radio-group';
import { FieldSettings } from './FieldSettings';
import { updateDisplayPrefs, useDisplayPrefs, type AmountHighlight } from '../../model/displayPrefs';
import { highlightChoices, highlightColour } from '../preview/amountHighlight';

export interface SwitchRowProps {
  label: string;
  description?: ReactNode;
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
}

const SAMPLE: [string, string][] = [
  ['Subtotaal', '€ 1.234,50'],
  ['Btw 21%', '€ 259,25'],
  ['Totaal', '€ 1.493,75'],
];

export function RecognisedDataSettings({ SwitchRow }: { SwitchRow: ComponentType<SwitchRowProps> }) {
  const prefs = useDisplayPrefs();
  return (
    <div className="flex flex-col gap-2">
      <FieldSettings />
      <SwitchRow
        label="Compacte weergave"
        checked={prefs.compactFields}
        onCheckedChange={(on) => updateDisplayPrefs({ compactFields: on })}
        description="Kleinere regels in Gegevens, ongeveer de halve hoogte, zodat er meer voorbeeld overblijft. Ook met de knop naast de tabbladen."
      />
      <SwitchRow
        label="Velden op een vaste plek"
        checked={prefs.fixedFieldPositions}
        onCheckedChange={(on) => updateDisplayPrefs({ fixedFieldPositions: on })}
        description="Elk veld staat altijd op dezelfde plek, ook als het op een factuur ontbreekt (dan staat er een streepje). Zo staat bijvoorbeeld het btw-bedrag altijd op dezelfde plek."
      />
      <SwitchRow
        label={'"Ook gevonden in de tekst" tonen'}
        checked={prefs.showCandidates}
        onCheckedChange={(on) => updateDisplayPrefs({ showCandidates: on })}
        description="Onder de herkende gegevens: de andere bedragen, IBAN's en datums uit het document, om met een klik te kopiëren als de herkenning ernaast zit."
      />
      <AmountHighlightSetting
        value={prefs.amountHighlight}
        onChange={(amountHighlight) => updateDisplayPrefs({ amountHighlight })}
      />
    </div>
  );
}

function AmountHighlightSetting({
  value,
  onChange,
}: {
  value: AmountHighlight;
  onChange: (v: AmountHighlight) => void;
}) {
  const colour = highlightColour(value);
  // The sample marks amounts as the preview does: the colour at about 55 % opacity.
  const background = colour ? `${colour}8C` : undefined;
  const choices = [{ key: 'uit' as const, label: 'Uit', colour: null }, ...highlightChoices];
  return (
    <div className="flex flex-col gap-2 rounded-lg border border-line p-3">
      <div>
        <div className="text-sm font-medium text-fg">Bedragen markeren</div>
        <div className="mt-0.5 text-xs leading-relaxed text-fg-muted">
          Kleurt elk bedrag in het voorbeeld, zoals een markeerstift: in PDF&apos;s, foto&apos;s en scans,
          Word-documenten en e-facturen. Handig om snel te zien wat de app als bedrag leest.
        </div>
      </div>
      <RadioGroup.Root
        aria-label="Bedragen markeren"
        value={value}
        onValueChange={(v) => onChange(v as AmountHighlight)}
        className="flex flex-wrap gap-1"
      >
        {choices.map((c) => (
          <RadioGroup.Item
            key={c.key}
            value={c.key}
            className="inline-flex h-7 items-center gap-1.5 rounded-md border border-line px-2 text-xs text-fg-muted hover:bg-surface-2 data-[state=checked]:border-accent data-[state=checked]:bg-accent-soft data-[state=checked]:text-fg"
          >
            {c.colour ? (
              <span aria-hidden className="size-3 rounded-sm border border-line" style={{ background: c.colour }} />
            ) : null}
            {c.label}
          </RadioGroup.Item>
        ))}
      </RadioGroup.Root>
      <div
        data-testid="markeer-voorbeeld"
        className="flex flex-col gap-0.5 rounded-md bg-paper p-2 text-xs text-paper-fg"
      >
        {SAMPLE.map(([label, amount]) => (
          <div key={label} className="flex justify-between">
            <span>{label}</span>
            <span className="rounded px-0.5" style={background ? { background } : undefined}>
              {amount}
            </span>
          </div>
        ))}
      </div>
    </div>
  );
}
