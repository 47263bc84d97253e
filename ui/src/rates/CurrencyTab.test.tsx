// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { newFileEntry } from '../model/fileEntry';
import type { DocumentFields } from '../model/documentFields';
import { CurrencyTab } from './CurrencyTab';

afterEach(cleanup);

const copy = () => Promise.resolve(true);
const file = (name: string) => newFileEntry(`/boeken/${name}`, '/boeken');
const amount = () => (screen.getByLabelText('Bedrag') as HTMLInputElement).value;
const chosen = () => screen.getByRole('radio', { checked: true }).textContent;

test('follows a foreign-currency document and keeps the last amount for a euro one', () => {
  const usd: DocumentFields = { currency: 'GBP', totalAmount: 1250, documentDate: '2024-03-03' };
  const view = render(<CurrencyTab file={file('a.pdf')} fields={null} onCopy={copy} />);
  expect(amount()).toBe('100,00');
  expect(chosen()).toBe('USD');
  view.rerender(<CurrencyTab file={file('b.pdf')} fields={usd} onCopy={copy} />);
  expect(amount()).toBe('1.250,00');
  expect(chosen()).toBe('GBP');
  expect(screen.getByText('Op documentdatum')).toBeTruthy();
  view.rerender(<CurrencyTab file={file('c.pdf')} fields={{ currency: 'EUR', totalAmount: 80 }} onCopy={copy} />);
  expect(amount()).toBe('1.250,00');
  expect(chosen()).toBe('GBP');
  expect(screen.getByText('Op datum')).toBeTruthy();
});

test('a picked date holds only while the same file is focused', () => {
  const fields: DocumentFields = { currency: 'USD', totalAmount: 10, documentDate: '2024-03-04' };
  const view = render(<CurrencyTab file={file('a.pdf')} fields={fields} onCopy={copy} />);
  fireEvent.click(screen.getByTitle('Klik om de datum te wijzigen'));
  const input = screen.getByLabelText('Datum van de omrekening');
  fireEvent.change(input, { target: { value: '31-02-2024' } });
  expect(screen.getByText('Bijv. 06-07-2026, 060726 of 6726')).toBeTruthy();
  fireEvent.change(input, { target: { value: '1324' } });
  expect(screen.getByText('= 1 maart 2024')).toBeTruthy();
  fireEvent.keyDown(input, { key: 'Enter' });
  expect(screen.getByText('Op gekozen datum')).toBeTruthy();
  expect(screen.getByTitle('Klik om de datum te wijzigen').textContent).toBe('01-03-2024');
  view.rerender(<CurrencyTab file={file('b.pdf')} fields={fields} onCopy={copy} />);
  expect(screen.getByText('Op documentdatum')).toBeTruthy();
  view.rerender(<CurrencyTab file={file('a.pdf')} fields={fields} onCopy={copy} />);
  expect(screen.getByText('Op documentdatum')).toBeTruthy();
});

test('Escape leaves the date as it was', () => {
  render(
    <CurrencyTab
      file={file('a.pdf')}
      fields={{ currency: 'USD', totalAmount: 10, documentDate: '2024-03-04' }}
      onCopy={copy}
    />,
  );
  fireEvent.click(screen.getByTitle('Klik om de datum te wijzigen'));
  const input = screen.getByLabelText('Datum van de omrekening');
  fireEvent.change(input, { target: { value: '1324' } });
  act(() => void fireEvent.keyDown(input, { key: 'Escape' }));
  expect(screen.getByText('Op documentdatum')).toBeTruthy();
  expect(screen.getByTitle('Klik om de datum te wijzigen').textContent).toBe('04-03-2024');
});
