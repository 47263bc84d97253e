// How the user arranges the fields of the "Gegevens" tab: order, hidden and wide fields. Pure, so the
// settings editor, its keys and its drag all go through the same few moves.
import { defaultDisplayPrefs, type DisplayPrefs, type FieldId } from '../../model/displayPrefs';

export type FieldLayout = Pick<DisplayPrefs, 'fieldOrder' | 'hiddenFields' | 'wideFields'>;

/** Fields that only sometimes have a value; the editor draws them dashed. */
export const optionalFields: readonly FieldId[] = ['totaalEur', 'btwVerlegd', 'verlegdNaar', 'teBetalen'];

export const visibleFields = (l: FieldLayout): FieldId[] => l.fieldOrder.filter((id) => !l.hiddenFields.includes(id));

/** `field` leaves the order and takes the place `target` had in it. */
export function moveField(order: readonly FieldId[], field: FieldId, target: FieldId): FieldId[] {
  const at = order.indexOf(target);
  if (field === target || at < 0 || !order.includes(field)) return [...order];
  const out = order.filter((id) => id !== field);
  out.splice(at, 0, field);
  return out;
}

/** Before its visible predecessor (-1) or after its visible successor (+1); unchanged at the ends. */
export function stepField(l: FieldLayout, field: FieldId, delta: -1 | 1): FieldId[] {
  const shown = visibleFields(l);
  const neighbour = shown[shown.indexOf(field) + delta];
  return neighbour ? moveField(l.fieldOrder, field, neighbour) : [...l.fieldOrder];
}

export const hideField = (l: FieldLayout, field: FieldId): FieldId[] =>
  l.hiddenFields.includes(field) ? [...l.hiddenFields] : [...l.hiddenFields, field];

export const showField = (l: FieldLayout, field: FieldId): FieldId[] => l.hiddenFields.filter((id) => id !== field);

export const toggleWide = (l: FieldLayout, field: FieldId): FieldId[] =>
  l.wideFields.includes(field) ? l.wideFields.filter((id) => id !== field) : [...l.wideFields, field];

const sameSet = (a: readonly FieldId[], b: readonly FieldId[]) =>
  a.length === b.length && a.every((id) => b.includes(id));

export function defaultFieldLayout(): FieldLayout {
  const d = defaultDisplayPrefs();
  return { fieldOrder: d.fieldOrder, hiddenFields: d.hiddenFields, wideFields: d.wideFields };
}

/** The order equal as a list, hidden and wide equal as sets. */
export function isDefaultLayout(l: FieldLayout): boolean {
  const d = defaultFieldLayout();
  return (
    l.fieldOrder.length === d.fieldOrder.length &&
    l.fieldOrder.every((id, i) => id === d.fieldOrder[i]) &&
    sameSet(l.hiddenFields, d.hiddenFields) &&
    sameSet(l.wideFields, d.wideFields)
  );
}
