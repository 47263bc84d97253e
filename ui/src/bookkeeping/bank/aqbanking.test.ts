// @vitest-environment happy-dom
// Cross-check with AqBanking, a general bank-statement library: every public statement both read has
// the same number of lines and the same sum of amounts on both sides.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { decodeText } from '../../model/fileContents';
import { parseStatementText } from './statement';

const publicData = join(__dirname, '..', '..', '..', '..', 'tests', 'bookkeeping', 'bank', 'data', 'public');
const haveAqBanking = spawnSync('sh', ['-c', 'command -v aqbanking-cli'], { encoding: 'utf8' }).status === 0;
const work = mkdtempSync(join(tmpdir(), 'od-aqbanking-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

/** Lines and the sum of their amounts in cents, as AqBanking's context file lists them. */
function peerReading(name: string): { lines: number; cents: number } | null {
  const profiles = name.endsWith('.xml')
    ? [['--importer=xml', '--profile=camt_053_001_04']]
    : [
        ['--importer=swift', '--profile=SWIFT-MT940'],
        ['--importer=swift', '--profile=AMRO-MT940'],
      ];
  for (const profile of profiles) {
    const context = join(work, 'uit.ctx');
    rmSync(context, { force: true });
    const run = spawnSync(
      'aqbanking-cli',
      [`--cfgdir=${join(work, 'cfg')}`, 'import', ...profile, '-f', join(publicData, name), '-c', context],
      { encoding: 'utf8', env: { ...process.env, HOME: work } },
    );
    if (run.status !== 0) continue;
    let lines = 0;
    let cents = 0;
    let inside = false;
    for (const raw of readFileSync(context, 'utf8').split('\n')) {
      const line = raw.trim();
      if (line === 'transaction {') {
        inside = true;
        lines++;
      } else if (line.startsWith('} #transaction') && !line.startsWith('} #transactionList')) inside = false;
      else if (inside && line.startsWith('char value="')) {
        const [numerator, denominator = '1'] = decodeURIComponent(line.slice(12, line.lastIndexOf('"')))
          .split(':')[0]
          .split('/');
        cents += Math.round((Number(numerator) * 100) / Number(denominator));
      }
    }
    return { lines, cents };
  }
  return null;
}

test
  .skipIf(!haveAqBanking)
  .each([
    'camt053/camt053.v2.five.decimals.xml',
    'camt053/camt053.v2.minimal.xml',
    'camt053/camt053.v2.multi.statement.xml',
    'camt053/camt053.v3.xml',
    'camt053/camt053.v4.xml',
    'camt053/iso20022js/nordea.xml',
    'camt053/subite/day-statement-2024-03-07.xml',
    'mt940/betterplace/sepa_mt9401.sta',
    'mt940/betterplace/sepa_snippet.sta',
    'mt940/betterplace/with_binary_character.sta',
    'mt940/cmxl/mt940.sta',
    'mt940/dutch-banks/abnamro.sta',
    'mt940/dutch-banks/ing.sta',
    'mt940/dutch-banks/rabobank.sta',
    'mt940/jejik/bayerischelandesbank.sta',
    'mt940/jejik/solaris.sta',
    'mt940/jejik/sparkasse_interim_balance.sta',
    'mt940/mt940-js/abn-amro-1.sta',
    'mt940/mt940-js/ing-1.sta',
    'mt940/mt940-rs/issue-51.sta',
    'mt940/mt940-rs/mbank.sta',
    'mt940/my-flow/message_separator_in_text.sta',
    'mt940/my-flow/sample.sta',
    'mt940/my-flow/transactions.sta',
    'mt940/php-mt940/abn_issue48.sta',
    'mt940/php-mt940/bunq.sta',
    'mt940/php-mt940/fnom.sta',
    'mt940/php-mt940/kbs2.sta',
    'mt940/php-mt940/knab2.sta',
    'mt940/php-mt940/kontist.sta',
    'mt940/php-mt940/penta.sta',
    'mt940/self-provided/february_30.sta',
    'mt940/self-provided/multiline.sta',
    'mt940/self-provided/transaction_details_wrapped.sta',
    'mt940/self-provided/wrapped_timestamp.sta',
    'mt940/triodos/triodos.sta',
    'mt940/triodos/triodos_sepa.sta',
    'mt940/zilverline/abn_abnamro_structured.sta',
    'mt940/zilverline/deutsche_bank.sta',
    'mt940/zilverline/ing_failing.sta',
    'mt940/zilverline/ing_structured.sta',
    'mt940/zilverline/knab_date_and_accounting_date_different_year.sta',
    'mt940/zilverline/knab_two_blocks.sta',
    'mt940/zilverline/moneyou.sta',
    'mt940/zilverline/rabo_14aug2014.sta',
    'mt940/zilverline/sns_customer_reference.sta',
    'mt940/zilverline/triodos_multiline_bug.sta',
    'mt940/zilverline/two_accounts.sta',
    'mt940/zilverline/van_lanschot.sta',
  ])('%s', (name) => {
  const peer = peerReading(name);
  expect(peer, 'AqBanking reads it').not.toBeNull();
  const ours = parseStatementText(decodeText(new Uint8Array(readFileSync(join(publicData, name))), false));
  const lines = ours!.statements.flatMap((s) => s.transactions);
  expect({ lines: lines.length, cents: Math.round(lines.reduce((a, t) => a + t.amount, 0) * 100) }).toEqual(peer);
});
