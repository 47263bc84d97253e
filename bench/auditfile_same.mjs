// The auditfile reader of a git revision (default: main) and of the working tree read the same files into
// the same model: the generated auditfiles of the sizes asked for and the real files among the fixtures.
// A faster reader must not change a single figure or text the viewer shows, read whole or in chunks as
// the window's worker reads. Prints one line per file (what is shown, and the model itself, which may
// change shape) and exits 1 when what is shown differs.
// Run: node --max-old-space-size=8192 bench/auditfile_same.mjs [revision] [size in MB ...]   (20 200)
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createHash } from "node:crypto";
import { writeAuditfile } from "./auditfile_file.mjs";
import { bundleReader, bundleRevisionReader } from "./auditfile_reader.mjs";

const source = join(import.meta.dirname, "..");
const [revision = "main", ...sizes] = process.argv.slice(2);
const dir = mkdtempSync(join(tmpdir(), "od-auditfile-same-"));
process.on("exit", () => rmSync(dir, { recursive: true, force: true }));

const bundles = [
  bundleRevisionReader(revision, join(dir, "old"), join(dir, "old.mjs")),
  bundleReader(join(dir, "new.mjs")),
];
const readers = await Promise.all(bundles.map((b) => import(b)));

/** The model as one digest: sorted keys, typed arrays as lists, absent fields left out. */
function digest(model) {
  const hash = createHash("sha256");
  const walk = (value) => {
    if (ArrayBuffer.isView(value)) {
      hash.update("[");
      for (const v of value) hash.update(`${v},`);
      hash.update("]");
    } else if (Array.isArray(value)) {
      hash.update("[");
      for (const v of value) (walk(v), hash.update(","));
      hash.update("]");
    } else if (value && typeof value === "object") {
      hash.update("{");
      for (const k of Object.keys(value).sort())
        if (value[k] !== undefined)
          (hash.update(JSON.stringify(k) + ":"),
            walk(value[k]),
            hash.update(","));
      hash.update("}");
    } else hash.update(JSON.stringify(value) ?? "undefined");
  };
  walk(model);
  return hash.digest("hex").slice(0, 16);
}

const fixtures = join(source, "tests", "bookkeeping", "fixtures", "auditfiles");
const files = readdirSync(fixtures)
  .filter((f) => /\.(xaf|xml)$/i.test(f))
  .map((f) => join(fixtures, f));
for (const mb of sizes.length ? sizes : ["20", "200"]) {
  const file = join(dir, `generated-${mb}.xaf`);
  writeAuditfile(file, Number(mb));
  files.push(file);
}

/**
 * What the viewer shows of a model, as one digest: every line and transaction as a record, the sums,
 * balances, checks, periods and open items, and the lines a few searches find. A model may change its
 * shape (how its texts are stored) while this stays the same.
 */
function shown(r, af) {
  const sums = r.computeSums(af);
  const vm = r.buildViewModel(af);
  const { lines, transactions, ...rest } = af;
  return digest({
    ...rest,
    lines: r.linesAt(lines),
    transactions: r.transactionsAt(transactions),
    sums,
    balances: vm.balances,
    checks: r.checkAuditfile(af, sums),
    periods: r.usedPeriods(af),
    openItems: r.openItems(af),
    found: ["co", "regel een", "f1", "1,00", "e", "2023"].map((q) =>
      r.mutationRows(vm, {}, "all", r.searchWords(q)),
    ),
  });
}

/**
 * The working tree's reader as the window's worker reads: the bytes given in 1 MiB chunks as they come,
 * and again whole where the read asks for them.
 */
function readInChunks(r, buffer) {
  const read = new r.AuditfileStreamRead(buffer.length);
  for (let at = 0; at < buffer.length; at += 1 << 20)
    read.add(new Uint8Array(buffer.subarray(at, at + (1 << 20))));
  try {
    return read.end();
  } catch (e) {
    // The reader's BytesNeeded: the bench entry gives the names that older readers have too.
    if (e?.constructor?.name !== "BytesNeeded") throw e;
    return r.readAuditfileBytes(new Uint8Array(buffer));
  }
}

let differ = 0;
for (const file of files) {
  const buffer = readFileSync(file);
  const models = readers.map((r) =>
    r.readAuditfileBytes(new Uint8Array(buffer)),
  );
  const [a, b] = models.map(digest);
  const [x, y] = models.map((af, i) => shown(readers[i], af));
  const z = shown(readers[1], readInChunks(readers[1], buffer));
  if (x !== y || x !== z) differ++;
  console.log(
    `${x === y && x === z ? "shown the same" : "SHOWN DIFFERENTLY"} ${x} ${y} (in chunks ${z}), model ${a === b ? "the same" : "changed"} ${a} ${b}: ${file.slice(file.lastIndexOf("/") + 1)}`,
  );
}
process.exit(differ ? 1 : 0);
