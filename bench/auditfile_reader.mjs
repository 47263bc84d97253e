// The interface's auditfile reader bundled for Node, from the working tree or from a git revision, for
// the reading benchmarks to run as the worker does.
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";

const source = join(import.meta.dirname, "..");

/** Bundles the reader of the sources under `root` (default: the working tree) to `out`. */
export function bundleReader(out, root = source) {
  const built = spawnSync(
    join(source, "ui", "node_modules", ".bin", "rolldown"),
    [
      join(root, "ui", "src", "bookkeeping", "auditfile", "bench-entry.ts"),
      "--format",
      "esm",
      "--platform",
      "node",
      "--file",
      out,
    ],
    { stdio: ["ignore", "ignore", "inherit"] },
  );
  if (built.status !== 0) process.exit(1);
  return out;
}

/** Bundles the reader of git `revision` to `out`, its interface sources unpacked in `dir`. */
export function bundleRevisionReader(revision, dir, out) {
  mkdirSync(dir, { recursive: true });
  const archive = execFileSync(
    "git",
    ["-C", source, "archive", revision, "ui/src"],
    { maxBuffer: 1 << 30 },
  );
  execFileSync("tar", ["-x", "-C", dir], { input: archive });
  // The working tree's list of what a bundle gives, so that both bundles give the same (a revision from
  // before a name was added to that list has the function itself).
  const entry = join("ui", "src", "bookkeeping", "auditfile", "bench-entry.ts");
  copyFileSync(join(source, entry), join(dir, entry));
  return bundleReader(out, dir);
}
