// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { decodeAuditfileText } from '../decode';
import { readAuditfile } from '../read';
import { AuditfilePage } from './AuditfilePage';

afterEach(cleanup);

const XAF =
  '<auditfile><header><fiscalYear>2025</fiscalYear></header><company><companyName>Voorbeeld BV</companyName></company></auditfile>';

function page(example: (() => Promise<string>) | null) {
  const client = { read: async (bytes: Uint8Array) => readAuditfile(decodeAuditfileText(bytes)) };
  render(<AuditfilePage client={client} example={example} copy={() => {}} />);
}

describe('the stand-alone page', () => {
  it('offers the example only when there is one, and shows it as fictitious', async () => {
    page(null);
    expect(screen.queryByRole('button', { name: 'Probeer een voorbeeld' })).toBeNull();
    cleanup();
    page(async () => XAF);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Probeer een voorbeeld' })));
    expect(await screen.findByText('Voorbeeld: Auditfile_2025.xaf (fictief)')).toBeTruthy();
    expect(screen.getByRole('region', { name: 'Auditfile' }).textContent).toContain('Voorbeeld BV');
  });

  it('a failing example ends in its error, with the page ready for a file', async () => {
    page(() => Promise.reject(new Error('weg')));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Probeer een voorbeeld' })));
    expect((await screen.findByRole('alert')).textContent).toBe('Het voorbeeld kon niet worden gelezen.');
    expect(screen.getByRole('button', { name: 'Kies een bestand' })).toBeTruthy();
  });
});
