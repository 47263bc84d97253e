// The auditfile reader of a git revision (default: main) and of the working tree read the same files into
// the same model: the generated auditfiles of the sizes asked for and the real files among the fixtures.
// A faster reader must not change a single figure or text the viewer is given. Prints one line per
// file and exits 1 on any difference.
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

let differ = 0;
for (const file of files) {
  const buffer = readFileSync(file);
  const [a, b] = readers.map((r) =>
    digest(r.readAuditfileBytes(new Uint8Array(buffer))),
  );
  if (a !== b) differ++;
  console.log(
    `${a === b ? "same" : "DIFFERENT"} ${a} ${b} ${file.slice(file.lastIndexOf("/") + 1)}`,
  );
}
process.exit(differ ? 1 : 0);
