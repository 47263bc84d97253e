import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { expect, test } from 'vitest';

const binary = process.env.OD_BINARY ?? join(__dirname, '..', '..', 'build', 'orvalde');

test('without a data folder the program ends before serving, with the setup text', () => {
  const r = spawnSync(binary, ['--serve=0'], { env: { PATH: process.env.PATH }, encoding: 'utf8', timeout: 20_000 });
  expect(r.status).not.toBe(0);
  expect(r.stdout).toBe('');
  expect(r.stderr).toContain('Failed to setup app: error encountered during setup hook: ');
});

test('a bad port is refused with a clear text', () => {
  const r = spawnSync(binary, ['--serve=poort'], {
    env: { PATH: process.env.PATH, HOME: '/tmp' },
    encoding: 'utf8',
    timeout: 20_000,
  });
  expect(r.status).not.toBe(0);
  expect(r.stderr).toContain('Ongeldige poort: poort');
});
