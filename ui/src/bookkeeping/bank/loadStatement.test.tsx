// @vitest-environment happy-dom
import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { BankPreview } from './BankPreview';
import { isStatementCandidate, STATEMENT_READ_LIMIT, statementLoader, useBankStatement } from './loadStatement';
import type { ParsedStatementFile } from './model';
import { readStatementText } from './statementReading';
import type { StatementReading } from './statementModel';

afterEach(cleanup);

const MT940 = [
  ':20:A',
  ':25:NL91ABNA0417164300EUR',
  ':60F:C240101EUR10,00',
  ':61:240102D2,50NTRFNONREF',
  ':86:/NAME/Bakker/REMI/USTD//brood/',
  ':62F:C240102EUR7,50',
].join('\n');
const READING = readStatementText(MT940)!;

const entry = (name: string, over: Partial<FileEntry> = {}): FileEntry => {
  const extension = name.split('.').pop()!;
  return {
    id: `/d/${name}`,
    name,
    extension,
    kind: ['sta', '940', 'camt'].includes(extension) ? 'bank' : 'text',
    size: 1000,
    modifiedAt: '2024-01-02T10:00:00',
    status: null,
    location: '/d',
    path: `/d/${name}`,
    ...over,
  };
};

test.each([
  [entry('a.sta'), true],
  [entry('a.sta', { size: 25 * 1024 * 1024 }), true],
  [entry('a.xml'), true],
  [entry('a.txt', { size: STATEMENT_READ_LIMIT + 1 }), false],
  [entry('a.xml', { path: undefined }), false],
  [entry('a.pdf'), false],
])('candidate %#', (file, candidate) => expect(isStatementCandidate(file)).toBe(candidate));

describe('loading', () => {
  test('one read per file version; a failed read is tried again', async () => {
    const read = vi.fn(async () => READING);
    const load = statementLoader(read);
    const file = entry('a.sta');
    expect(await load(file)).toBe(await load(file));
    expect(read).toHaveBeenCalledTimes(1);
    expect(read).toHaveBeenCalledWith(file);
    await load({ ...file, modifiedAt: '2024-01-03T10:00:00' });
    expect(read).toHaveBeenCalledTimes(2);
    const failing = statementLoader(vi.fn().mockRejectedValueOnce(new Error('weg')).mockResolvedValue(READING));
    await expect(failing(file)).rejects.toThrow('weg');
    expect((await failing(file))?.format).toBe('MT940');
    expect(await statementLoader(async () => null)(entry('b.txt'))).toBeNull();
  });

  test('a file above the read limit, read in part by the back end, says so', async () => {
    const big = entry('groot.sta', { size: 25 * 1024 * 1024 });
    const cut: StatementReading = { ...READING, truncated: { readBytes: STATEMENT_READ_LIMIT, fileBytes: big.size } };
    const data = await statementLoader(async () => cut)(big);
    render(<BankPreview file={big} onCopy={async () => true} fallback="tekst" load={async () => data} />);
    expect((await screen.findByRole('alert')).textContent).toContain('Alleen het begin is gelezen');
    expect(screen.getByRole('region', { name: 'Bankafschrift' }).textContent).toContain('Af \u2212€ 2,50');
  });

  test("a statement the readers refuse shows the reason above the file's text", async () => {
    const refused = () => Promise.reject(new Error('Ongeldige boekingsregel: :61:X'));
    render(<BankPreview file={entry('a.sta')} onCopy={async () => true} fallback="als tekst" load={refused} />);
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Dit bankafschrift kan niet worden gelezen: Ongeldige boekingsregel: :61:X',
    );
    expect(screen.getByText('als tekst')).toBeTruthy();
  });

  test('a bank file cut inside its statement falls back to its text and still says it was cut', async () => {
    const big = entry('groot.xml', { kind: 'bank', size: 25 * 1024 * 1024 });
    render(<BankPreview file={big} onCopy={async () => true} fallback="als tekst" load={async () => null} />);
    expect((await screen.findByRole('alert')).textContent).toContain(
      'Alleen het begin is gelezen: daarin staat geen volledig afschrift',
    );
    expect(screen.getByText('als tekst')).toBeTruthy();
  });

  test('no statement falls back to the ordinary preview; a late answer for an earlier file is dropped', async () => {
    render(
      <BankPreview
        file={entry('a.xml')}
        onCopy={async () => true}
        fallback="gewone weergave"
        load={async () => null}
      />,
    );
    expect(await screen.findByText('gewone weergave')).toBeTruthy();

    let answer: (v: ParsedStatementFile | null) => void = () => {};
    const slow = vi.fn((f: FileEntry) =>
      f.name === 'oud.sta'
        ? new Promise<ParsedStatementFile | null>((resolve) => (answer = resolve))
        : Promise.resolve(null),
    );
    const { result, rerender } = renderHook(({ file }) => useBankStatement(file, slow), {
      initialProps: { file: entry('oud.sta') as FileEntry | null },
    });
    expect(result.current).toEqual({ data: null, loading: true });
    rerender({ file: entry('nieuw.sta') });
    await act(async () => answer({ format: 'MT940', statements: [], warnings: [] }));
    expect(result.current).toEqual({ data: null, loading: false });
    rerender({ file: null });
    expect(result.current).toEqual({ data: null, loading: false });
  });
});
