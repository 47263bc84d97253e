// "Bestanden filteren" of a pane takes the keyboard, its text selected: Ctrl+F and "/" ask for it.
import { focusRequests } from '../../widgets/focusRequest';

export const filterFocus = focusRequests<number>();
