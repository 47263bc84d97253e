import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from 'vitest';

const binary = process.env.OD_BINARY ?? join(__dirname, '..', '..', 'build', 'orvalde');

test('without a data folder the program ends before serving, with the setup text', () => {
  const r = spawnSync(binary, ['--serve=0'], { env: { PATH: process.env.PATH }, encoding: 'utf8', timeout: 20_000 });
  expect(r.status).not.toBe(0);
  expect(r.stdout).toBe('');
  expect(r.stderr).toContain('Failed to setup app: error encountered during setup hook: ');
});

test.each([
  // args, exit code, where the usage goes, the text before it
  [['--help'], 0, 'stdout', ''],
  [['--serve', '--help'], 0, 'stdout', ''],
  [['--onzin'], 2, 'stderr', 'orvalde: Onbekende optie: --onzin\n\n'],
  [['--serve=poort'], 2, 'stderr', 'orvalde: Ongeldige poort: poort\n\n'],
] as const)('%j prints the usage, exits %i and leaves the home and runtime folders empty', (args, code, to, before) => {
  const home = mkdtempSync(join(tmpdir(), 'od-e2e-usage-'));
  const runtime = mkdtempSync(join(tmpdir(), 'od-e2e-run-'));
  try {
    const r = spawnSync(binary, [...args], {
      env: { PATH: process.env.PATH, HOME: home, XDG_RUNTIME_DIR: runtime, DISPLAY: ':99' },
      encoding: 'utf8',
      timeout: 20_000,
    });
    expect(r.status).toBe(code);
    const out = to === 'stdout' ? r.stdout : r.stderr;
    expect(out).toMatch(/^.*Gebruik: orvalde \[optie\]\n/s);
    expect(out.startsWith(before)).toBe(true);
    for (const option of ['--serve[=POORT]', '--help', '--version']) expect(out).toContain(option);
    expect(to === 'stdout' ? r.stderr : r.stdout).toBe('');
    expect(readdirSync(home)).toEqual([]);
    expect(readdirSync(runtime)).toEqual([]);
  } finally {
    rmSync(home, { recursive: true, force: true });
    rmSync(runtime, { recursive: true, force: true });
  }
});

test('--version prints the name and version and nothing else', () => {
  const home = mkdtempSync(join(tmpdir(), 'od-e2e-version-'));
  try {
    const r = spawnSync(binary, ['--version'], { env: { PATH: process.env.PATH, HOME: home }, encoding: 'utf8' });
    expect(r.status).toBe(0);
    expect(r.stdout).toMatch(/^Orvalde \d+\.\d+\.\d+\n$/);
    expect(readdirSync(home)).toEqual([]);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
