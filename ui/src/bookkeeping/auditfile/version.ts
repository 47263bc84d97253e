// Which auditfile generation an XML file is: by its stated CLAIR version, its namespace and the
// elements it uses.
import type { AuditfileVersion } from './model';

/** Namespace paths (lower case, no trailing "/"); the host part is not compared. */
const NAMESPACE_PATHS: [path: string, version: AuditfileVersion][] = [
  ['/xaf/3.0', '3.0'],
  ['/xaf/3.1', '3.1'],
  ['/xaf/3.2', '3.2'],
  ['/belastingdienst/bcpp/1.0/structures/xmlauditfilefinancieel3.2.1', '3.2.1'],
  ['/belastingdienst/bcpp/1.1/structures/xmlauditfilexaf_4.0', '4.0'],
  ['/xaf/4.0', '4.0'],
  ['/xaf/2.0', 'CLAIR2'],
];

/**
 * Elements that exist in one generation alone, checked against the published schemas: a name that two
 * versions share (XAF 3.2 has `workCostArrRef` and `recRef` too) would take one for the other.
 */
export const VERSION_MARKERS: [version: AuditfileVersion, names: string[]][] = [
  ['CLAIR2', ['auditfileVersion', 'transactionID', 'accountID', 'debitAmount', 'numberEntries', 'productID']],
  [
    '4.0',
    ['RGScode', 'RGSVersion', 'Commercenr', 'settDate', 'offsetBankAccNr', 'opBalTp', 'clBalTp', 'Source', 'User'],
  ],
  ['3.2', ['entryPoint', 'matchKeyID', 'orderRef', 'userID', 'glAccountHistory', 'custCreditLimit']],
  ['3.1', ['taxonomies', 'taxoElement', 'txCd']],
];

export function namespaceVersion(namespace: string | undefined): AuditfileVersion | undefined {
  if (namespace === undefined) return undefined;
  let ns = namespace.trim().toLowerCase();
  if (ns.endsWith('/')) ns = ns.slice(0, -1);
  const path = /^[a-z][a-z0-9+.-]*:\/\/[^/]*(\/.*)$/.exec(ns)?.[1];
  return path === undefined ? undefined : NAMESPACE_PATHS.find(([p]) => p === path)?.[1];
}

/** The other auditfiles of the same publishers, by the letter after "XA" in their namespace path. */
const OTHER_AUDITFILES: Record<string, string> = {
  a: 'een auditfile afrekensystemen (XAA)',
  b: 'een auditfile boordcomputer taxi (XAB)',
  s: 'een auditfile salarisadministratie (XAS)',
};

/**
 * Why a file whose root is `auditfile` is still none that can be read here, or undefined: the cash register
 * and other auditfiles, and the SAF-T files of other countries, share the root's name and some of its
 * fields (header, company, relations), so read as a financial auditfile they show no bookings and look
 * balanced.
 */
export function otherAuditfileText(namespace: string | undefined): string | undefined {
  if (namespace === undefined) return undefined;
  const ns = namespace.trim();
  const lower = ns.toLowerCase();
  let what: string | undefined;
  if (lower.includes('standardauditfile')) what = `een SAF-T-bestand (${ns})`;
  else {
    const letter = /^[a-z][a-z0-9+.-]*:\/\/[^/]*\/xa([a-z])(?:\/|$)/.exec(lower)?.[1];
    if (letter !== undefined && letter !== 'f')
      what = OTHER_AUDITFILES[letter] ?? `een auditfile XA${letter.toUpperCase()}`;
  }
  return what && `Dit is ${what}, geen financiële auditfile; Orvalde leest alleen XAF, CLAIR 2.00 en ADF.`;
}

export function determineVersion(
  declaredVersion: string | undefined,
  namespace: string | undefined,
  elements: ReadonlySet<string>,
): { version: AuditfileVersion; note?: string } {
  if (declaredVersion?.toUpperCase().startsWith('CLAIR2')) return { version: 'CLAIR2' };
  const byNamespace = namespaceVersion(namespace);
  const byContent = VERSION_MARKERS.find(([, names]) => names.some((n) => elements.has(n)))?.[0];
  if (byNamespace) {
    if ((byContent === '4.0' || byContent === 'CLAIR2') && byContent !== byNamespace)
      return { version: byContent, note: `Namespace van XAF ${byNamespace}, maar de inhoud is ${byContent}` };
    return { version: byNamespace };
  }
  if (byContent)
    return {
      version: byContent,
      note:
        namespace === undefined
          ? 'Geen namespace; versie bepaald uit de inhoud'
          : `Onbekende namespace (${namespace}); versie bepaald uit de inhoud`,
    };
  return { version: '3.2', note: 'Versie niet te bepalen; gelezen als XAF 3.2' };
}
