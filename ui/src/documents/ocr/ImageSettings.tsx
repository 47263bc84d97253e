// The settings tab "Afbeeldingen": the orientation search of photos, on or off.
import { autoRotateSetting, useAutoRotate } from '../autoRotate';

export const AUTO_ROTATE_LABEL = 'Afbeeldingen automatisch rechtop';
const DESCRIPTION =
  'Bepaalt van elke foto de stand en toont hem rechtop, ook als de bon of factuur op zijn kant of ondersteboven is gefotografeerd. Windows OCR leest de foto daarvoor in vier standen; de stand met de meeste leesbare tekst wint. De draaiing uit de camera (EXIF) wordt altijd toegepast.';

export function ImageSettings() {
  const on = useAutoRotate();
  return (
    <section aria-label="Afbeeldingen" className="flex flex-col gap-3">
      <h3 className="text-sm font-medium text-fg">Afbeeldingen</h3>
      <label className="flex items-start gap-3">
        <span className="flex-1">
          <span className="block text-sm text-fg">{AUTO_ROTATE_LABEL}</span>
          <span className="block text-xs text-fg-subtle">{DESCRIPTION}</span>
        </span>
        <input
          type="checkbox"
          role="switch"
          checked={on}
          onChange={(e) => autoRotateSetting.set(e.target.checked)}
          className="mt-1 h-4 w-4 accent-accent"
        />
      </label>
    </section>
  );
}
