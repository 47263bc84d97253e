// The peak memory of the program for the jobs that could take all of it: a huge image, an archive of a
// million entries, a statement of half a million transactions, a CAMT.053 name field of many megabytes, and
// many large answers asked for at once. Each job runs against a fresh peak (VmHWM) of the real program in
// loopback mode. `node bench/bounded_jobs.mjs [binary]`; ORVALDE_BENCH_PARALLEL sets the parallel calls.
import { mkdtempSync, mkdirSync, openSync, readFileSync, rmSync, writeFileSync, writeSync, closeSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync, crc32 } from 'node:zlib';
import { serve } from './loopback.mjs';

const binary = process.argv[2] ?? 'build/orvalde';
const parallel = Number(process.env.ORVALDE_BENCH_PARALLEL ?? 6);
const home = mkdtempSync(join(tmpdir(), 'od-bounded-'));
const data = join(home, 'gegevens');
mkdirSync(data);

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([Buffer.from(type, 'latin1'), body])) >>> 0);
  return Buffer.concat([head, body, crc]);
}

/** A PNG of side x side half-transparent pixels: a few hundred kilobytes that decode to hundreds of MB. */
function hugePng(path, side) {
  const row = Buffer.alloc(1 + side * 4);
  for (let x = 0; x < side; ++x) row.writeUInt32BE(0xcc3322_80, 1 + x * 4);
  const raw = Buffer.alloc(row.length * side);
  for (let y = 0; y < side; ++y) row.copy(raw, y * row.length);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(side, 0);
  ihdr.writeUInt32BE(side, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  writeFileSync(path, png);
}

/** A stored ZIP of `count` empty files, written as it goes. */
function hugeZip(path, count) {
  const fd = openSync(path, 'w');
  const central = [];
  let offset = 0;
  let pending = [];
  const flush = () => {
    if (pending.length) writeSync(fd, Buffer.concat(pending));
    pending = [];
  };
  for (let i = 0; i < count; ++i) {
    const name = Buffer.from(`map/stuk${String(i).padStart(7, '0')}.txt`);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(10, 4);
    local.writeUInt16LE(name.length, 26);
    pending.push(local, name);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(20, 4);
    entry.writeUInt16LE(10, 6);
    entry.writeUInt16LE(name.length, 28);
    entry.writeUInt32LE(offset, 42);
    central.push(entry, name);
    offset += 30 + name.length;
    if (pending.length > 20000) flush();
  }
  flush();
  const directory = Buffer.concat(central);
  writeSync(fd, directory);
  // ZIP64 end records: a million entries do not fit the 16-bit count.
  const z64 = Buffer.alloc(56);
  z64.writeUInt32LE(0x06064b50, 0);
  z64.writeBigUInt64LE(44n, 4);
  z64.writeUInt16LE(45, 12);
  z64.writeUInt16LE(45, 14);
  z64.writeBigUInt64LE(BigInt(count), 24);
  z64.writeBigUInt64LE(BigInt(count), 32);
  z64.writeBigUInt64LE(BigInt(directory.length), 40);
  z64.writeBigUInt64LE(BigInt(offset), 48);
  const locator = Buffer.alloc(20);
  locator.writeUInt32LE(0x07064b50, 0);
  locator.writeBigUInt64LE(BigInt(offset + directory.length), 8);
  locator.writeUInt32LE(1, 16);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(0xffff, 8);
  end.writeUInt16LE(0xffff, 10);
  end.writeUInt32LE(0xffffffff, 12);
  end.writeUInt32LE(0xffffffff, 16);
  writeSync(fd, Buffer.concat([z64, locator, end]));
  closeSync(fd);
}

function mt940(path, transactions) {
  const parts = [':20:STMT001\r\n:25:NL91ABNA0417164300\r\n:28C:1/1\r\n:60F:C240301EUR1000000,00\r\n'];
  for (let i = 0; i < transactions; ++i)
    parts.push(`:61:2403010301D1,00NTRFNONREF\r\n:86:/TRTP/SEPA OVERBOEKING/NAME/Leverancier ${i} BV/REMI/Factuur ${i}\r\n`);
  parts.push(`:62F:C240301EUR${1000000 - transactions},00\r\n-\r\n`);
  writeFileSync(path, parts.join(''));
}

function camtWithLongName(path, megabytes) {
  const name = 'Jansen '.repeat(Math.ceil((megabytes << 20) / 7));
  writeFileSync(
    path,
    `<?xml version="1.0" encoding="UTF-8"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">` +
      `<BkToCstmrStmt><GrpHdr><MsgId>1</MsgId><CreDtTm>2024-03-01T00:00:00</CreDtTm></GrpHdr><Stmt><Id>1</Id>` +
      `<CreDtTm>2024-03-01T00:00:00</CreDtTm><Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id><Ccy>EUR</Ccy></Acct>` +
      `<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">10.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-03-01</Dt></Dt></Bal>` +
      `<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">9.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-03-01</Dt></Dt></Bal>` +
      `<Ntry><Amt Ccy="EUR">1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2024-03-01</Dt></BookgDt>` +
      `<ValDt><Dt>2024-03-01</Dt></ValDt><BkTxCd/><NtryDtls><TxDtls><RltdPties><Cdtr><Nm>${name}</Nm></Cdtr></RltdPties>` +
      `</TxDtls></NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>`,
  );
}

function folderOf(path, count) {
  mkdirSync(path);
  for (let i = 0; i < count; ++i) writeFileSync(join(path, `factuur-${String(i).padStart(6, '0')}.pdf`), '');
}

async function start() {
  const { proc, launch: address } = await serve(home, binary);
  const launch = new URL(address);
  const first = await call(launch.port, launch.host, 'GET', launch.pathname, {}, '');
  const cookie = String(first.headers['set-cookie']).split(';')[0];
  return { proc, port: Number(launch.port), host: launch.host, origin: launch.origin, cookie };
}

function call(port, host, method, path, headers, body) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, method, path, headers: { Host: host, ...headers } }, (res) => {
      let size = 0;
      res.on('data', (d) => (size += d.length));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, size }));
      // An answer cut off midway (the program stops sending to a client that reads too slowly) is counted.
      res.on('aborted', () => resolve({ status: 'afgebroken', headers: res.headers, size }));
      res.on('error', () => resolve({ status: 'afgebroken', headers: res.headers, size }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

function ipc(p, command, args) {
  const body = JSON.stringify(args);
  return call(p.port, p.host, 'POST', `/ipc/${command}`, {
    Origin: p.origin,
    Cookie: p.cookie,
    'Content-Type': 'application/json',
    'Content-Length': Buffer.byteLength(body),
  }, body);
}

const peakMb = (pid) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;

async function measure(p, name, run) {
  writeFileSync(`/proc/${p.proc.pid}/clear_refs`, '5');
  const before = peakMb(p.proc.pid);
  const t = performance.now();
  const answers = await run();
  const seconds = (performance.now() - t) / 1000;
  const statuses = [...new Set(answers.map((a) => a.status))].join('/');
  console.log(`${name.padEnd(52)} peak ${peakMb(p.proc.pid).toFixed(0).padStart(6)} MB (from ${before.toFixed(0)} MB)  ${seconds.toFixed(1)} s  HTTP ${statuses}`);
}

const png = join(data, 'groot.png');
hugePng(png, 9990);
hugeZip(join(data, 'miljoen.zip'), 1_000_000);
mt940(join(data, 'halfmiljoen.sta'), 500_000);
const nameMb = Number(process.env.ORVALDE_BENCH_NAME_MB ?? 32);
camtWithLongName(join(data, 'lange-naam.xml'), nameMb);
folderOf(join(data, 'map'), 100_000);

// Each job in a fresh program, so that memory an earlier job left with the allocator does not hide its peak.
const jobs = [
  ['image_as_jpg, PNG 9990 x 9990 RGBA', (p) => many(1, () => ipc(p, 'image_as_jpg', { path: png }))],
  [`image_as_jpg, the same PNG, ${parallel} at once`, (p) => many(parallel, () => ipc(p, 'image_as_jpg', { path: png }))],
  ['archive_info, ZIP of 1,000,000 entries', (p) => many(1, () => ipc(p, 'archive_info', { path: join(data, 'miljoen.zip') }))],
  [
    'convert_files camt053, MT940 of 500,000 transactions',
    (p) => many(1, () => ipc(p, 'convert_files', { paths: [join(data, 'halfmiljoen.sta')], target: 'camt053' })),
  ],
  [
    `convert_files mt940, CAMT.053 name of ${nameMb} MB`,
    (p) => many(1, () => ipc(p, 'convert_files', { paths: [join(data, 'lange-naam.xml')], target: 'mt940' })),
  ],
  ['list_dir, folder of 100,000 files, 200 at once', (p) => many(200, () => ipc(p, 'list_dir', { path: join(data, 'map') }))],
  [
    'search_files, 100,000 hits, 200 at once',
    (p) => many(200, () => ipc(p, 'search_files', { query: { root: join(data, 'map'), terms: ['factuur'], limit: 100000 } })),
  ],
];
const many = (n, f) => Promise.all(Array.from({ length: n }, f));
const only = process.env.ORVALDE_BENCH_ONLY;
try {
  for (const [name, run] of jobs) {
    if (only && !name.startsWith(only)) continue;
    const p = await start();
    try {
      await measure(p, name, () => run(p));
    } finally {
      p.proc.kill('SIGTERM');
    }
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}
