// "Velden in Gegevens": the fields of the "Gegevens" tab as they will stand, to drag into another
// order, hide, or make wide. Keys do the same: Tab picks a field, the arrows move it, Delete hides it.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { updateDisplayPrefs, useDisplayPrefs, type FieldId } from '../../model/displayPrefs';
import { fieldLabels } from './fieldRows';
import {
  defaultFieldLayout,
  hideField,
  isDefaultLayout,
  moveField,
  optionalFields,
  showField,
  stepField,
  toggleWide,
  visibleFields,
  type FieldLayout,
} from './fieldLayout';

const samples: Record<FieldId, string> = {
  relatie: 'Vozovozi Ra Vadaz B.V.',
  factuurnummer: '2026-0142',
  datum: '07-10-2026',
  exclBtw: '€ 100,00',
  btw: '€ 21,00',
  totaal: '€ 121,00',
  totaalEur: '€ 103,42',
  btwVerlegd: '€ 21,00',
  verlegdNaar: 'DE123456789',
  teBetalen: '€ 96,80',
  valuta: 'EUR · Euro',
  btwNummer: 'NL123456789B01',
  iban: 'NL91 ABNA 0417 1643 00',
};

/** Pointer travel before a press becomes a drag. */
const DRAG_DISTANCE = 5;

interface Press {
  id: FieldId;
  x: number;
  y: number;
  dragging: boolean;
}

export function FieldSettings() {
  const prefs = useDisplayPrefs();
  const layout: FieldLayout = prefs;
  const [selected, setSelected] = useState<FieldId | null>(null);
  const [dragging, setDragging] = useState<FieldId | null>(null);
  const press = useRef<Press | null>(null);
  const buttons = useRef(new Map<FieldId, HTMLButtonElement>());
  // A field moved by a key keeps the focus, wherever the new order puts its button.
  const refocus = useRef<FieldId | null>(null);
  useEffect(() => {
    if (refocus.current) buttons.current.get(refocus.current)?.focus();
    refocus.current = null;
  });
  const shown = visibleFields(layout);
  const current = selected && shown.includes(selected) ? selected : null;

  const move = (delta: -1 | 1, id: FieldId) => updateDisplayPrefs({ fieldOrder: stepField(layout, id, delta) });
  const hide = (id: FieldId) => updateDisplayPrefs({ hiddenFields: hideField(layout, id) });

  const onKey = (e: KeyboardEvent, id: FieldId) => {
    const delta =
      e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? -1 : e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : 0;
    if (delta) {
      refocus.current = id;
      move(delta, id);
    } else if (e.key === 'Delete') hide(id);
    else return;
    e.preventDefault();
  };
  const onPointerDown = (e: PointerEvent<HTMLElement>, id: FieldId) => {
    if (e.button !== 0) return;
    press.current = { id, x: e.clientX, y: e.clientY, dragging: false };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onPointerMove = (e: PointerEvent) => {
    const p = press.current;
    if (!p || p.dragging || Math.hypot(e.clientX - p.x, e.clientY - p.y) < DRAG_DISTANCE) return;
    p.dragging = true;
    setDragging(p.id);
  };
  const onPointerUp = (e: PointerEvent) => {
    const p = press.current;
    press.current = null;
    setDragging(null);
    if (!p) return;
    if (!p.dragging) {
      setSelected((s) => (s === p.id ? null : p.id));
      return;
    }
    const under = document.elementFromPoint(e.clientX, e.clientY);
    if (under?.closest('[data-hide-zone]')) hide(p.id);
    const target = under?.closest<HTMLElement>('[data-field-id]')?.dataset.fieldId as FieldId | undefined;
    if (target && target !== p.id) updateDisplayPrefs({ fieldOrder: moveField(layout.fieldOrder, p.id, target) });
  };

  return (
    <div className="flex flex-col gap-2 rounded-lg border border-line p-3">
      <div>
        <div className="text-sm font-medium text-fg">Velden in Gegevens</div>
        <div className="mt-0.5 text-xs leading-relaxed text-fg-muted">
          Zo staan de herkende gegevens onder het voorbeeld, als het venster breed genoeg is voor twee kolommen. Sleep
          een veld naar een andere plek, of klik erop voor meer keuzes.
        </div>
      </div>
      <div role="list" aria-label="Velden in Gegevens" className="grid grid-cols-2 gap-1">
        {shown.map((id) => {
          const optional = optionalFields.includes(id);
          return (
            <div
              key={id}
              role="listitem"
              data-field-id={id}
              className={prefs.wideFields.includes(id) ? 'col-span-2' : undefined}
            >
              <button
                ref={(el) => {
                  if (el) buttons.current.set(id, el);
                  else buttons.current.delete(id);
                }}
                type="button"
                aria-pressed={current === id}
                title={optional ? `${fieldLabels[id]}: alleen als het op de factuur staat` : undefined}
                onKeyDown={(e) => onKey(e, id)}
                onClick={(e) => {
                  // A pointer press is handled on release; this is Enter or Space.
                  if (e.detail === 0) setSelected((s) => (s === id ? null : id));
                }}
                onPointerDown={(e) => onPointerDown(e, id)}
                onPointerMove={onPointerMove}
                onPointerUp={onPointerUp}
                onPointerCancel={() => {
                  press.current = null;
                  setDragging(null);
                }}
                className={`flex w-full cursor-grab touch-none flex-col items-start rounded-md border px-2 py-1 text-left select-none ${
                  optional ? 'border-dashed' : ''
                } ${current === id ? 'border-accent bg-accent-soft' : 'border-line hover:bg-surface-2'} ${
                  dragging === id ? 'opacity-50' : ''
                }`}
              >
                <span className="text-2xs text-fg-subtle">{fieldLabels[id]}</span>
                <span className="truncate text-xs text-fg">{samples[id]}</span>
              </button>
            </div>
          );
        })}
      </div>
      {current ? (
        <div
          role="group"
          aria-label={`Veld ${fieldLabels[current]}`}
          className="flex flex-wrap items-center gap-1 text-xs"
        >
          <span className="mr-1 font-medium text-fg">{fieldLabels[current]}</span>
          <ChoiceButton label="Eerder" disabled={shown[0] === current} onClick={() => move(-1, current)} />
          <ChoiceButton label="Later" disabled={shown[shown.length - 1] === current} onClick={() => move(1, current)} />
          <ChoiceButton
            label={prefs.wideFields.includes(current) ? 'Halve breedte' : 'Hele breedte'}
            onClick={() => updateDisplayPrefs({ wideFields: toggleWide(layout, current) })}
          />
          <ChoiceButton label="Verbergen" onClick={() => hide(current)} />
        </div>
      ) : null}
      <div
        data-hide-zone
        className={`flex min-h-8 flex-wrap items-center gap-1 rounded-md border border-dashed px-2 py-1 text-xs ${
          dragging ? 'border-accent bg-accent-soft text-fg' : 'border-line text-fg-muted'
        }`}
      >
        {dragging ? (
          'Hier loslaten om te verbergen'
        ) : (
          <>
            <span>Niet tonen:</span>
            {prefs.hiddenFields.length === 0 ? (
              <span>alle velden staan erin</span>
            ) : (
              prefs.hiddenFields.map((id) => (
                <button
                  key={id}
                  type="button"
                  title={`${fieldLabels[id]} weer tonen`}
                  onClick={() => {
                    updateDisplayPrefs({ hiddenFields: showField(layout, id) });
                    setSelected(id);
                  }}
                  className="rounded border border-line px-1.5 py-0.5 hover:bg-surface-2"
                >
                  {fieldLabels[id]}
                </button>
              ))
            )}
          </>
        )}
      </div>
      <div className="flex items-start gap-2">
        <p className="flex-1 text-2xs leading-relaxed text-fg-subtle">
          Een gestippeld veld heeft alleen soms een waarde (bijvoorbeeld bij verlegde btw); zonder vaste plekken
          schuiven de andere velden dan op. Met het toetsenbord: kies een veld met Tab, verplaats het met de pijltjes,
          Delete verbergt het. Is het venster smal, dan staan de velden onder elkaar in dezelfde volgorde.
        </p>
        <ChoiceButton
          label="Standaard"
          disabled={isDefaultLayout(layout)}
          onClick={() => updateDisplayPrefs(defaultFieldLayout())}
        />
      </div>
    </div>
  );
}

function ChoiceButton({ label, disabled, onClick }: { label: string; disabled?: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="rounded-md border border-line px-2 py-0.5 text-xs text-fg hover:bg-surface-2 disabled:opacity-40"
    >
      {label}
    </button>
  );
}
