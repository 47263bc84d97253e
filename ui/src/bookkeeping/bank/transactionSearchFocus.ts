// The search field of the statement the preview shows takes the keyboard when the palette asks for it,
// also when the preview has yet to draw the statement.
import { focusRequests } from '../../widgets/focusRequest';

export const transactionSearchFocus = focusRequests();
