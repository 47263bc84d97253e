// The records of an XBRL instance or Inline XBRL report, as plain data (they cross into tests and workers
// as JSON).

export const NS = {
  xbrli: 'http://www.xbrl.org/2003/instance',
  ix10: 'http://www.xbrl.org/2008/inlineXBRL',
  ix11: 'http://www.xbrl.org/2013/inlineXBRL',
  xsi: 'http://www.w3.org/2001/XMLSchema-instance',
  xlink: 'http://www.w3.org/1999/xlink',
  xml: 'http://www.w3.org/XML/1998/namespace',
  find: 'http://www.eurofiling.info/xbrl/ext/filing-indicators',
  iso4217: 'http://www.xbrl.org/2003/iso4217',
  xhtml: 'http://www.w3.org/1999/xhtml',
} as const;

export const IX_NAMESPACES: readonly string[] = [NS.ix11, NS.ix10];

export interface QName {
  prefix: string;
  local: string;
  namespace: string;
}

export type XbrlPeriod =
  { kind: 'instant'; end: string } | { kind: 'duration'; start: string; end: string } | { kind: 'forever' };

export type XbrlDimension = { dimension: QName; member: QName } | { dimension: QName; typed: string };

export interface XbrlContext {
  id: string;
  entity: { scheme: string; identifier: string };
  period: XbrlPeriod;
  dimensions: XbrlDimension[];
  /** The other segment and scenario children, "{local name}: {text}" joined by "; ". */
  other: string;
}

export interface XbrlUnit {
  id: string;
  numerator: QName[];
  /** Empty for a plain unit. */
  denominator: QName[];
}

export interface XbrlFact {
  index: number;
  id?: string;
  concept: QName;
  kind: 'item' | 'tuple';
  contextRef?: string;
  unitRef?: string;
  nil: boolean;
  value: string;
  numeric?: number;
  decimals?: string;
  precision?: string;
  lang?: string;
  /** Index of the enclosing tuple. */
  parent?: number;
  footnotes: string[];
  // Inline facts only.
  order?: string;
  format?: string;
  formatUnknown?: boolean;
  hidden?: boolean;
  anchor?: string;
  target?: string;
  displayed?: string;
  scale?: number;
  rowLabel?: string;
}

export interface XbrlFilingIndicator {
  code: string;
  filed: boolean;
  contextRef?: string;
}

export interface XbrlIssue {
  level: 'warning' | 'error';
  message: string;
}

export interface XbrlDocument {
  kind: 'XBRL' | 'iXBRL';
  inlineVersion?: '1.0' | '1.1';
  schemaRefs: string[];
  linkbaseRefs: string[];
  /** Prefix to namespace name ("" for a default namespace); the first declaration in document order wins. */
  namespaces: Record<string, string>;
  contexts: Record<string, XbrlContext>;
  units: Record<string, XbrlUnit>;
  /** Ids the file gives to more than one context (unit) that differ, with each of them; not in `contexts` (`units`). */
  ambiguousContexts?: Record<string, XbrlContext[]>;
  ambiguousUnits?: Record<string, XbrlUnit[]>;
  facts: XbrlFact[];
  filingIndicators: XbrlFilingIndicator[];
  issues: XbrlIssue[];
  /** Inline reports: the document made safe for display, and its type. */
  html?: string;
  htmlType?: 'application/xhtml+xml' | 'text/html';
}

/** Namespace to concept local name to label. */
export type LabelMap = Record<string, Record<string, string>>;

/** The label tables of the Dutch taxonomy: table name (the namespace's last segment) to local name to label. */
export type NtTables = Record<string, Record<string, string>>;

export interface XbrlLabels {
  nt: NtTables;
  local: LabelMap;
}

export interface XbrlReport {
  doc: XbrlDocument;
  labels: XbrlLabels;
}

export const emptyDocument = (kind: XbrlDocument['kind'], namespaces: Record<string, string>): XbrlDocument => ({
  kind,
  schemaRefs: [],
  linkbaseRefs: [],
  namespaces,
  contexts: {},
  units: {},
  facts: [],
  filingIndicators: [],
  issues: [],
});
