// @vitest-environment happy-dom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { parseStatementText, summarizeStatements } from './statement';
import { AccountList, SingleAccount } from './StatementAccounts';

afterEach(cleanup);

// A page of a longer statement (MT940 :60M:/:62M:) ends on an intermediate balance, not the day's own.
const page = (closing: string) =>
  [':20:P1', ':25:NL91ABNA0417164300EUR', ':60F:C240101EUR10,', ':61:240101C5,NTRF', closing, '-'].join('\n');

test.each([
  [':62M:C240101EUR15,', 'Tussentijds eindsaldo'],
  [':62F:C240101EUR15,', 'Eindsaldo'],
])('the closing balance of %s is labelled %s, in the single view and in the list', (closing, label) => {
  const accounts = summarizeStatements(parseStatementText(page(closing))!).accounts;
  render(<SingleAccount account={accounts[0]} onCopy={async () => true} />);
  expect(screen.getByText(label)).toBeTruthy();
  expect(screen.getByText('Beginsaldo')).toBeTruthy();
  cleanup();
  render(<AccountList accounts={accounts} onCopy={async () => true} />);
  expect(screen.getByText(new RegExp(`^${label}`))).toBeTruthy();
});
