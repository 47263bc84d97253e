import { useEffect, useState } from 'react';
import { invoke, listen, windowLabel } from '../platform';
import { PaneScaffold } from '../explorer/PaneScaffold';

// The first page: product, version and a check that commands and events reach the back end.
export function FirstPage() {
  const [version, setVersion] = useState('');
  const [message, setMessage] = useState('');
  const [lastEvent, setLastEvent] = useState('');

  useEffect(() => {
    invoke<string>('plugin:app|version').then(setVersion, (e: unknown) => setMessage(String(e)));
    const stop = listen<unknown>('statussen-gewijzigd', (p) => setLastEvent(JSON.stringify(p)));
    return () => {
      void stop.then((f) => f());
    };
  }, []);

  const openWindow = () => {
    invoke('new_window', { location: null }).then(
      () => setMessage('Nieuw venster geopend'),
      (e: unknown) => setMessage(String(e)),
    );
  };

  return (
    <main style={{ fontFamily: 'Segoe UI, system-ui, sans-serif', padding: 32 }}>
      <h1 data-testid="product">Orvalde</h1>
      <p data-testid="version">{version ? `Versie ${version}` : ''}</p>
      <p>Venster: {windowLabel()}</p>
      <button type="button" onClick={openWindow}>
        Nieuw venster
      </button>
      <p role="status" data-testid="message">
        {message}
      </p>
      <p data-testid="event">{lastEvent}</p>
      <section aria-label="Paneel" style={{ height: 480, marginTop: 16 }}>
        <PaneScaffold />
      </section>
    </main>
  );
}
