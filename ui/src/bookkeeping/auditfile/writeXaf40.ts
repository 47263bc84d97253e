import type { XafWriter } from './protocol';

export const writeXaf40: XafWriter = () => {
  throw new Error('Omzetten naar XAF 4.0 is nog niet beschikbaar');
};
