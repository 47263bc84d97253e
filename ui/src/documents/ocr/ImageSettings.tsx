// The settings tab "Afbeeldingen": the orientation search of photos, on or off, drawn with the
// settings dialog's own switch row.
import type { ComponentType } from 'react';
import { autoRotateSetting, useAutoRotate } from '../autoRotate';
import type { SwitchRowProps } from '../fields/RecognisedDataSettings';

export const AUTO_ROTATE_LABEL = 'Afbeeldingen automatisch rechtop';
const DESCRIPTION =
  'Bepaalt van elke foto de stand en toont hem rechtop, ook als de bon of factuur op zijn kant of ondersteboven is gefotografeerd. Tesseract leest de foto daarvoor in vier standen; de stand met de meeste leesbare tekst wint. De draaiing uit de camera (EXIF) wordt altijd toegepast.';

export function ImageSettings({ SwitchRow }: { SwitchRow: ComponentType<SwitchRowProps> }) {
  const on = useAutoRotate();
  return (
    <SwitchRow
      label={AUTO_ROTATE_LABEL}
      description={DESCRIPTION}
      checked={on}
      onCheckedChange={(checked) => autoRotateSetting.set(checked)}
    />
  );
}
