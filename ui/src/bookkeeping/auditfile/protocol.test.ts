import { describe, expect, it } from 'vitest';
import { auditfileClient, type WorkerLike } from './client';
import {
  auditfileWorkerHandler,
  handleAuditfileRequest,
  type AuditfileWholeRequest,
  type AuditfileWorkerReply,
  type AuditfileWorkerRequest,
  type XafWriter,
} from './protocol';

const encode = (s: string) => new TextEncoder().encode(s);
const XAF40 = '<auditfile xmlns="http://www.auditfiles.nl/XAF/4.0"><header/></auditfile>';
const XAF32 = '<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header/></auditfile>';
const options = { generator: 'Orvalde 2.1.0', today: '2024-01-01', sourceName: 'a.xaf' };
const writer: XafWriter = (af) => ({ xml: encode(XAF40), notes: [`uit ${af.version}`] });

/** A worker that runs the handler in this thread, moving the buffers as a real one would. */
function inlineWorker(write: XafWriter = writer): WorkerLike & { terminated: boolean } {
  const handle = auditfileWorkerHandler(write);
  const w = {
    onmessage: null as WorkerLike['onmessage'],
    onerror: null as WorkerLike['onerror'],
    terminated: false,
    postMessage(message: AuditfileWorkerRequest, transfer: Transferable[]) {
      const moved = structuredClone(message, { transfer });
      const reply = handle(moved);
      if (reply) queueMicrotask(() => w.onmessage?.({ data: reply } as MessageEvent<AuditfileWorkerReply>));
    },
    terminate() {
      w.terminated = true;
    },
  };
  return w;
}

/** A client whose every worker runs inline, with the workers it started. */
function clientOfInlineWorkers() {
  const workers: ReturnType<typeof inlineWorker>[] = [];
  const client = auditfileClient(() => {
    workers.push(inlineWorker());
    return workers[workers.length - 1];
  });
  return { workers, client };
}

describe('the auditfile worker protocol', () => {
  it.each([
    ['a read of no auditfile', encode('<invoice/>').buffer, { ok: true, auditfile: null }],
    [
      'a conversion of no auditfile',
      { buffer: encode('x').buffer, convert: options },
      { ok: false, error: 'Dit is geen auditfile' },
    ],
    [
      'a conversion of XAF 4.0',
      { buffer: encode(XAF40).buffer, convert: options },
      { ok: false, error: 'Deze auditfile is al XAF 4.0' },
    ],
  ])('%s', (_, request, reply) => {
    expect(handleAuditfileRequest(request as AuditfileWholeRequest, writer)).toEqual(reply);
  });

  it('turns a writer failure into an error reply', () => {
    const failing: XafWriter = () => {
      throw new Error('kapot');
    };
    expect(handleAuditfileRequest({ buffer: encode(XAF32).buffer, convert: options }, failing)).toEqual({
      ok: false,
      error: 'kapot',
    });
  });

  it('moves the bytes to the worker and ends it after the answer', async () => {
    const { workers, client } = clientOfInlineWorkers();
    const bytes = encode(XAF32);
    const af = await client.read(bytes);
    expect(af?.version).toBe('3.2');
    expect(bytes.byteLength).toBe(0);

    const converted = await client.convert(encode(XAF32), options);
    expect(new TextDecoder().decode(converted.bytes)).toBe(XAF40);
    expect(converted).toMatchObject({ notes: ['uit 3.2'], from: '3.2' });

    expect((await client.read(encode(XAF32), options))?.version).toBe('4.0');
    await expect(client.convert(encode(XAF40), options)).rejects.toThrow('Deze auditfile is al XAF 4.0');
    expect(workers.map((w) => w.terminated)).toEqual([true, true, true, true]);
  });

  it('starts the worker while the bytes are on their way, and ends it when they never come', async () => {
    const { workers, client } = clientOfInlineWorkers();
    let arrive: (bytes: Uint8Array) => void = () => {};
    const reading = client.read(new Promise<Uint8Array>((resolve) => (arrive = resolve)));
    expect(workers).toHaveLength(1);
    arrive(encode(XAF32));
    expect((await reading)?.version).toBe('3.2');
    await expect(client.read(Promise.reject(new Error('Kan niet lezen')))).rejects.toThrow('Kan niet lezen');
    expect(workers.map((w) => w.terminated)).toEqual([true, true]);
  });

  it('reads bytes that come in chunks, moving each chunk, and ends the worker when the chunks fail', async () => {
    const { workers, client } = clientOfInlineWorkers();
    const bytes = encode(XAF32);
    const chunks = [bytes.slice(0, 10), bytes.slice(10, 11), bytes.slice(11)];
    // The announced size may be wrong: a file that grew or shrank meanwhile is read as it came.
    for (const size of [bytes.length, 1, 10 * bytes.length]) {
      const sent = chunks.map((c) => c.slice());
      const af = await client.readChunks(size, async (onChunk) => sent.forEach(onChunk));
      expect(af?.version).toBe('3.2');
      expect(sent.map((c) => c.byteLength)).toEqual([0, 0, 0]);
    }
    expect(await client.readChunks(0, async () => {})).toBeNull();
    await expect(
      client.readChunks(bytes.length, async (onChunk) => {
        onChunk(bytes.slice(0, 10));
        throw new Error('Kan niet lezen');
      }),
    ).rejects.toThrow('Kan niet lezen');
    expect(workers.map((w) => w.terminated)).toEqual([true, true, true, true, true]);
  });

  // Past its first bytes the worker keeps none it has read: a file that turns out not to be UTF-8 there is
  // read as Windows-1252, as a whole read would, going on where all before was ASCII and else sent again.
  it.each([
    ['all ASCII before', 'Nederland', 'Nederland', 1],
    ['UTF-8 before', '\u20ac', '\u00e2\u201a\u00ac', 2],
  ])('a file found not to be UTF-8 late, %s', async (_, before, software, asked) => {
    const { workers, client } = clientOfInlineWorkers();
    const text = XAF32.replace(
      '<header/>',
      `<header><softwareDesc>${before}</softwareDesc></header>${' '.repeat(600000)}<company><companyName>Caf\u00e9</companyName></company>`,
    );
    const at = text.indexOf('\u00e9');
    const bytes = new Uint8Array([...encode(text.slice(0, at)), 0xe9, ...encode(text.slice(at + 1))]);
    let chunksAsked = 0;
    const af = await client.readChunks(bytes.length, async (onChunk) => {
      chunksAsked++;
      for (let k = 0; k < bytes.length; k += 65536) onChunk(bytes.slice(k, k + 65536));
    });
    expect(af?.company.name).toBe('Caf\u00e9');
    expect(af?.header.software).toBe(software);
    expect(chunksAsked).toBe(asked);
    expect(workers.every((w) => w.terminated)).toBe(true);
  });

  // A cash register's auditfile shares the root and the header, company and relations with XAF, and its
  // own fields with CLAIR 2.00: read as one it showed no bookings, balanced, and converted to XAF 4.0.
  it.each([
    [
      'a cash register auditfile',
      '',
      'xmlns="http://www.auditfiles.nl/XAA/3.1"',
      'een auditfile afrekensystemen (XAA)',
    ],
    [
      "another country's SAF-T",
      '',
      'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns="urn:StandardAuditFile-Taxation-CashRegister:NO"',
      'een SAF-T-bestand (urn:StandardAuditFile-Taxation-CashRegister:NO)',
    ],
    ['a prefixed root', 'x:', 'xmlns:x="http://www.auditfiles.nl/XAA/3.2"', 'een auditfile afrekensystemen (XAA)'],
  ])('refuses %s with the reason, read whole, in chunks or to convert', async (_, prefix, attributes, what) => {
    const text =
      `<?xml version="1.0" encoding="UTF-8"?>\n<${prefix}auditfile ${attributes}>` +
      `<${prefix}header><${prefix}fiscalYear>2018</${prefix}fiscalYear><${prefix}curCode>NOK</${prefix}curCode>` +
      `<${prefix}auditfileVersion>1.00</${prefix}auditfileVersion></${prefix}header>` +
      `<${prefix}company><${prefix}companyName>Anoniem NO</${prefix}companyName></${prefix}company></${prefix}auditfile>`;
    const error = `Dit is ${what}, geen financiële auditfile; Orvalde leest alleen XAF, CLAIR 2.00 en ADF.`;
    const { client } = clientOfInlineWorkers();
    await expect(client.read(encode(text))).rejects.toThrow(error);
    await expect(client.convert(encode(text), options)).rejects.toThrow(error);
    const bytes = encode(text);
    await expect(
      client.readChunks(bytes.length, async (onChunk) => [bytes.slice(0, 100), bytes.slice(100)].forEach(onChunk)),
    ).rejects.toThrow(error);
  });

  it('copies a view on part of a larger buffer instead of moving the whole', async () => {
    const client = auditfileClient(() => inlineWorker());
    const whole = encode(`xx${XAF32}`);
    expect((await client.read(whole.subarray(2)))?.version).toBe('3.2');
    expect(whole.byteLength).toBe(XAF32.length + 2);
  });
});
