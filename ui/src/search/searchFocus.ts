// The search field of a pane takes the keyboard: a new search, or Ctrl+Shift+F on a search shown, asks for it.
import { focusRequests } from '../widgets/focusRequest';

export const searchFieldFocus = focusRequests<number>();
