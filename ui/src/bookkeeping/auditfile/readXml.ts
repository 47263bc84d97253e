// The XML auditfile generations (CLAIR 2.00, XAF 3.x and 4.0) read in one streaming pass: containers
// gather their simple fields and apply them when they close; records are read as small subtrees.
import { stripUndefined } from './adf';
import { decodeEntities, localName, parseAttributes, scanXml } from './scanXml';
import { determineVersion } from './version';
import { AuditLinesBuilder, AuditTransactionsBuilder } from './lineStore';
import {
  emptyAuditfile,
  type AuditAccount,
  type AuditAddress,
  type AuditChange,
  type Auditfile,
  type AuditLine,
  type AuditLineVat,
  type AuditRelation,
  type AuditSubledgerLine,
} from './model';

const CONTAINERS = new Set([
  'auditfile',
  'company',
  'customersSuppliers',
  'generalLedger',
  'basics',
  'taxonomies',
  'vatCodes',
  'periods',
  'openingBalance',
  'obSubledgers',
  'obSubledger',
  'transactions',
  'journal',
  'transaction',
  'subledgers',
  'subledger',
]);

/** Record elements by the container they stand in. */
const RECORDS: Record<string, string[]> = {
  auditfile: ['header'],
  company: ['streetAddress', 'postalAddress'],
  generalLedger: ['ledgerAccount'],
  basics: ['basic'],
  taxonomies: ['taxonomy'],
  customersSuppliers: ['customerSupplier'],
  vatCodes: ['vatCode'],
  periods: ['period'],
  openingBalance: ['obLine'],
  obSubledger: ['obSbLine'],
  transaction: ['trLine', 'line'],
  subledger: ['sbLine'],
};

/** A record's subtree: an element's text is the text before its first child element. */
export interface XmlNode {
  name: string;
  text: string;
  children: XmlNode[];
}

type Frame =
  | { kind: 'container'; name: string; fields: Map<string, string> }
  | { kind: 'record'; name: string; node: XmlNode }
  | { kind: 'field'; name: string; text: string; dropped: boolean }
  | { kind: 'ignored'; name: string };

// ---- numbers -------------------------------------------------------------------------------------

/** A decimal amount in cents, rounded half away from zero; read from the digits, not through a float. */
export function xmlAmount(raw: string | undefined): number | undefined {
  const m = /^([+-]?)(\d*)(?:\.(\d*))?$/.exec((raw ?? '').trim());
  if (!m || (m[2] === '' && (m[3] ?? '') === '')) return undefined;
  const fraction = (m[3] ?? '').padEnd(3, '0');
  let cents = Number(m[2] || '0') * 100 + Number(fraction.slice(0, 2));
  if (fraction.charCodeAt(2) >= 0x35) cents += 1;
  return m[1] === '-' && cents !== 0 ? -cents : cents;
}

/** An amount signed by its debit/credit type: "C" makes it negative. */
export function typedAmount(raw: string | undefined, type: string | undefined): number | undefined {
  const v = xmlAmount(raw);
  if (v === undefined) return undefined;
  return type?.trim().toUpperCase() === 'C' && v !== 0 ? -v : v;
}

export function plainNumber(raw: string | undefined): number | undefined {
  const s = (raw ?? '').trim();
  if (s === '') return undefined;
  const v = Number(s);
  return Number.isFinite(v) ? v : undefined;
}

// ---- subtree helpers -----------------------------------------------------------------------------

/** The first direct child with non-empty text among `names`. */
function pick(node: XmlNode, ...names: string[]): string | undefined {
  for (const c of node.children) if (c.text !== '' && names.includes(c.name)) return c.text;
  return undefined;
}

function has(node: XmlNode, name: string): boolean {
  return node.children.some((c) => c.name === name);
}

function childrenNamed(node: XmlNode, name: string): XmlNode[] {
  return node.children.filter((c) => c.name === name);
}

function address(node: XmlNode): AuditAddress {
  return stripUndefined({
    kind: node.name === 'postalAddress' ? 'postal' : 'street',
    street: pick(node, 'streetname', 'address'),
    number: pick(node, 'number'),
    numberExtension: pick(node, 'numberExtension'),
    property: pick(node, 'property'),
    city: pick(node, 'city'),
    postalCode: pick(node, 'postalCode'),
    region: pick(node, 'region'),
    country: pick(node, 'country'),
  });
}

function change(node: XmlNode): AuditChange | undefined {
  const info = node.children.find((c) => c.name === 'changeInfo');
  if (!info) return undefined;
  const c = stripUndefined({
    user: pick(info, 'userID'),
    dateTime: pick(info, 'changeDateTime'),
    description: pick(info, 'changeDescription'),
  });
  return Object.keys(c).length > 0 ? c : undefined;
}

function accountTaxonomy(node: XmlNode): string[] {
  const out: string[] = [];
  for (const t of childrenNamed(node, 'taxonomy')) {
    const ref = pick(t, 'taxoRef');
    const points = childrenNamed(t, 'entryPoint');
    if (points.length === 0) {
      if (ref) out.push(ref);
      continue;
    }
    for (const p of points) {
      const members = childrenNamed(p, 'domainMember')
        .map((d) => pick(d, 'domainMemberRef'))
        .filter((m): m is string => !!m);
      const parts = [pick(p, 'conceptRef'), members.length ? `[${members.join(', ')}]` : undefined];
      if (ref) parts.push(`(${ref})`);
      const entry = parts.filter((x) => x).join(' ');
      if (entry) out.push(entry);
    }
  }
  return out;
}

function account(node: XmlNode): AuditAccount {
  const a: AuditAccount = {
    id: pick(node, 'accID', 'accountID') ?? '',
    description: pick(node, 'accDesc', 'accountDesc'),
    type: pick(node, 'accTp', 'accountType'),
    leadCode: pick(node, 'leadCode'),
    leadDescription: pick(node, 'leadDescription'),
    leadReference: pick(node, 'leadReference'),
    leadCrossRef: pick(node, 'leadCrossRef'),
    rgsCode: pick(node, 'RGScode'),
    change: change(node),
  };
  const taxonomy = accountTaxonomy(node);
  if (taxonomy.length) a.taxonomy = taxonomy;
  const history = node.children.find((c) => c.name === 'glAccountHistory');
  if (history) a.history = childrenNamed(history, 'glAccount').map(account);
  return stripUndefined(a);
}

function relation(node: XmlNode): AuditRelation {
  const r: AuditRelation = {
    id: pick(node, 'custSupID') ?? '',
    name: pick(node, 'custSupName', 'companyName'),
    type: pick(node, 'custSupTp', 'type'),
    contact: pick(node, 'contact'),
    phone: pick(node, 'telephone'),
    fax: pick(node, 'fax'),
    email: pick(node, 'eMail'),
    website: pick(node, 'website'),
    commerceNr: pick(node, 'commerceNr'),
    taxCountry: pick(node, 'taxRegistrationCountry'),
    taxId: pick(node, 'taxRegIdent', 'taxRegistrationNr'),
    taxVerificationDate: pick(node, 'taxVerificationDate'),
    relationshipId: pick(node, 'relationshipID'),
    groupId: pick(node, 'custSupGrpID'),
    creditLimit: plainNumber(pick(node, 'custCreditLimit')),
    supplierLimit: plainNumber(pick(node, 'supplierLimit')),
    openingBalance: typedAmount(pick(node, 'opBalDesc'), pick(node, 'opBalTp')),
    closingBalance: typedAmount(pick(node, 'clBalDesc'), pick(node, 'clBalTp')),
    addresses: [
      ...childrenNamed(node, 'streetAddress').map(address),
      ...childrenNamed(node, 'postalAddress').map(address),
    ],
    bankAccounts: childrenNamed(node, 'bankAccount')
      .map((b) => stripUndefined({ number: pick(b, 'bankAccNr') ?? '', bic: pick(b, 'bankIdCd') }))
      .filter((b) => b.number !== ''),
    change: change(node),
  };
  const history = node.children.find((c) => c.name === 'customerSupplierHistory');
  if (history) r.history = childrenNamed(history, 'customerSupplier').map(relation);
  return stripUndefined(r);
}

const LINE_FIELDS = new Set([
  'nr',
  'recordID',
  'accID',
  'accountID',
  'amnt',
  'amntTp',
  'debitAmount',
  'creditAmount',
  'desc',
  'description',
  'docRef',
  'documentID',
  'effDate',
  'effectiveDate',
  'custSupID',
  'invRef',
  'vat',
  'currency',
]);

function simpleExtras(node: XmlNode, known: Set<string>): Record<string, string> | undefined {
  let extra: Record<string, string> | undefined;
  for (const c of node.children) {
    if (known.has(c.name) || c.text === '' || c.children.length > 0) continue;
    extra ??= {};
    if (!(c.name in extra)) extra[c.name] = c.text;
  }
  return extra;
}

function transactionLine(node: XmlNode, tx: number): AuditLine {
  const debit = pick(node, 'debitAmount');
  const credit = pick(node, 'creditAmount');
  const amount =
    debit !== undefined || credit !== undefined
      ? (xmlAmount(debit) ?? 0) - (xmlAmount(credit) ?? 0)
      : (typedAmount(pick(node, 'amnt'), pick(node, 'amntTp')) ?? 0);
  const line: AuditLine = {
    tx,
    nr: pick(node, 'nr', 'recordID'),
    account: pick(node, 'accID', 'accountID') ?? '',
    amount,
    description: pick(node, 'desc', 'description'),
    docRef: pick(node, 'docRef', 'documentID'),
    effectiveDate: pick(node, 'effDate', 'effectiveDate'),
    relation: pick(node, 'custSupID'),
    invoiceRef: pick(node, 'invRef'),
    extra: simpleExtras(node, LINE_FIELDS),
  };
  const vat = childrenNamed(node, 'vat').map((v): AuditLineVat => {
    const type = pick(v, 'vatAmntTp');
    return stripUndefined({
      id: pick(v, 'vatID', 'vatCode'),
      percentage: plainNumber(pick(v, 'vatPerc', 'vatPercentage')),
      amount: type !== undefined ? typedAmount(pick(v, 'vatAmnt'), type) : xmlAmount(pick(v, 'vatAmnt', 'vatAmount')),
    });
  });
  if (vat.length) line.vat = vat;
  const cur = node.children.find((c) => c.name === 'currency');
  if (cur) {
    const cd = pick(cur, 'currencyDebitAmount');
    const cc = pick(cur, 'currencyCreditAmount');
    let foreign: number | undefined;
    if (cd !== undefined || cc !== undefined) foreign = (xmlAmount(cd) ?? 0) - (xmlAmount(cc) ?? 0);
    else {
      foreign = xmlAmount(pick(cur, 'curAmnt'));
      if (foreign !== undefined && amount < 0) foreign = -Math.abs(foreign);
    }
    line.foreign = stripUndefined({ currency: pick(cur, 'curCode', 'currencyCode') ?? '', amount: foreign });
  }
  return stripUndefined(line);
}

const SUBLEDGER_LINE_FIELDS = new Set([
  'nr',
  'jrnID',
  'trNr',
  'trLineNr',
  'obLineNr',
  'amnt',
  'amntTp',
  'desc',
  'docRef',
  'custSupID',
  'invRef',
  'invPurSalTp',
  'invTp',
  'invDt',
  'invDueDt',
  'mutTp',
  'vat',
  'currency',
]);

function subledgerLine(node: XmlNode): AuditSubledgerLine {
  return stripUndefined({
    nr: pick(node, 'nr'),
    journal: pick(node, 'jrnID'),
    transaction: pick(node, 'trNr'),
    transactionLine: pick(node, 'trLineNr'),
    openingLine: pick(node, 'obLineNr'),
    amount: typedAmount(pick(node, 'amnt'), pick(node, 'amntTp')) ?? 0,
    description: pick(node, 'desc'),
    docRef: pick(node, 'docRef'),
    relation: pick(node, 'custSupID'),
    invoiceRef: pick(node, 'invRef'),
    purchaseSales: pick(node, 'invPurSalTp'),
    invoiceType: pick(node, 'invTp'),
    invoiceDate: pick(node, 'invDt'),
    dueDate: pick(node, 'invDueDt'),
    mutationType: pick(node, 'mutTp'),
    extra: simpleExtras(node, SUBLEDGER_LINE_FIELDS),
  });
}

// ---- the reader ----------------------------------------------------------------------------------

const CONTINUATION = /<!--\s*vervolgbestand\s+(\d+)\s+van\s+(\d+)\s*-->/i;

function readComments(af: Auditfile, text: string): void {
  const cont = CONTINUATION.exec(text.slice(0, 4096));
  if (cont) af.continuation = { part: Number(cont[1]), of: Number(cont[2]) };
  const head = text.slice(0, 65536);
  const comments = /<!--([\s\S]*?)-->/g;
  for (let m = comments.exec(head); m; m = comments.exec(head)) {
    const body = m[1].trimStart();
    if (!body.startsWith('Omgezet naar XAF 4.0')) continue;
    const [first, ...rest] = body.split(/\r?\n/);
    af.conversion = {
      summary: first.trim(),
      notes: rest.map((l) => l.trim().replace(/^- /, '')).filter((l) => l !== ''),
    };
    return;
  }
}

export function readXafXml(text: string, lines = new AuditLinesBuilder()): Auditfile {
  const af = emptyAuditfile('3.2');
  readComments(af, text);
  const seen = new Set<string>();
  const stack: Frame[] = [];
  let rootSeen = false;
  let journal = -1;
  let transaction = -1;
  const transactions = new AuditTransactionsBuilder();
  let subledger = -1;
  // XAF 3.1 taxonomy elements by account, applied once every account is known.
  const lateTaxonomy: [account: string, entry: string][] = [];

  const unknown = (key: string) => (af.unknownElements[key] = (af.unknownElements[key] ?? 0) + 1);

  const openContainer = (name: string) => {
    if (name === 'journal') {
      journal = af.journals.length;
      af.journals.push({ id: '', transactionCount: 0, lineCount: 0 });
    } else if (name === 'transaction' && journal >= 0) {
      transaction = transactions.open(journal, lines.length, { nr: '' });
      af.journals[journal].transactionCount++;
    } else if (name === 'subledger' || name === 'obSubledger') {
      subledger = af.subledgers.length;
      af.subledgers.push({ type: '', opening: name === 'obSubledger', lines: [] });
    } else if (name === 'openingBalance') af.opening = { lines: [] };
  };

  const closeContainer = (name: string, f: Map<string, string>) => {
    const first = (...names: string[]) => {
      for (const n of names) if (f.has(n)) return f.get(n);
      return undefined;
    };
    const set = <T extends object, K extends keyof T>(target: T, key: K, value: T[K] | undefined) => {
      if (value !== undefined) target[key] = value;
    };
    switch (name) {
      case 'company': {
        const c = af.company;
        // An absent companyName keeps a name already read from a CLAIR 2.00 header.
        set(c, 'name', first('companyName'));
        set(c, 'id', first('companyIdent'));
        set(c, 'taxCountry', first('taxRegistrationCountry'));
        set(c, 'taxId', first('taxRegIdent'));
        set(c, 'commerceNr', first('Commercenr'));
        break;
      }
      case 'generalLedger':
        set(af.header, 'taxonomy', first('taxonomy'));
        break;
      case 'openingBalance':
        if (!af.opening) break;
        set(af.opening, 'date', first('opBalDate'));
        set(af.opening, 'description', first('opBalDesc'));
        set(af.opening, 'linesCount', plainNumber(first('linesCount')));
        set(af.opening, 'totalDebit', xmlAmount(first('totalDebit')));
        set(af.opening, 'totalCredit', xmlAmount(first('totalCredit')));
        break;
      case 'transactions':
        af.declared = stripUndefined({
          linesCount: plainNumber(first('linesCount', 'numberEntries')),
          totalDebit: xmlAmount(first('totalDebit')),
          totalCredit: xmlAmount(first('totalCredit')),
        });
        break;
      case 'journal': {
        if (journal < 0) break;
        const j = af.journals[journal];
        j.id = first('jrnID', 'journalID') ?? '';
        set(j, 'description', first('desc', 'description'));
        set(j, 'type', first('jrnTp', 'type'));
        set(j, 'offsetAccount', first('offsetAccID'));
        set(j, 'bankAccount', first('bankAccNr'));
        journal = -1;
        break;
      }
      case 'transaction': {
        if (transaction < 0) break;
        transactions.set(transaction, {
          nr: first('nr', 'transactionID') ?? '',
          description: first('desc', 'description'),
          period: first('periodNumber', 'period'),
          date: first('trDt', 'transactionDate'),
          amount: typedAmount(first('amnt'), first('amntTp')),
          source: first('sourceID', 'Source'),
          user: first('userID', 'User'),
        });
        transaction = -1;
        break;
      }
      case 'subledger':
      case 'obSubledger': {
        if (subledger < 0) break;
        const s = af.subledgers[subledger];
        s.type = first('sbType') ?? '';
        set(s, 'description', first('sbDesc'));
        set(s, 'linesCount', plainNumber(first('linesCount')));
        set(s, 'totalDebit', xmlAmount(first('totalDebit')));
        set(s, 'totalCredit', xmlAmount(first('totalCredit')));
        subledger = -1;
        break;
      }
    }
  };

  const placeRecord = (node: XmlNode, parent: string) => {
    switch (node.name) {
      case 'header': {
        const h = af.header;
        Object.assign(
          h,
          stripUndefined({
            fiscalYear: pick(node, 'fiscalYear'),
            startDate: pick(node, 'startDate'),
            endDate: pick(node, 'endDate'),
            currency: pick(node, 'curCode', 'currencyCode'),
            dateCreated: pick(node, 'dateCreated'),
            software: pick(node, 'softwareDesc', 'productID'),
            softwareVersion: pick(node, 'softwareVersion', 'productVersion'),
            rgsVersion: pick(node, 'RGSVersion'),
            declaredVersion: pick(node, 'auditfileVersion'),
          }),
        );
        if (has(node, 'auditfileVersion') || has(node, 'companyName')) {
          const c = af.company;
          const name = c.name ?? pick(node, 'companyName');
          const id = c.id ?? pick(node, 'companyID');
          const taxId = c.taxId ?? pick(node, 'taxRegistrationNr');
          if (name !== undefined) c.name = name;
          if (id !== undefined) c.id = id;
          if (taxId !== undefined) c.taxId = taxId;
          const street = pick(node, 'companyAddress');
          const city = pick(node, 'companyCity');
          const postalCode = pick(node, 'companyPostalCode');
          if (street !== undefined || city !== undefined || postalCode !== undefined)
            c.addresses.push(stripUndefined({ kind: 'street', street, city, postalCode }));
        }
        break;
      }
      case 'streetAddress':
      case 'postalAddress':
        af.company.addresses.push(address(node));
        break;
      case 'ledgerAccount':
        af.accounts.push(account(node));
        break;
      case 'basic':
        af.basics.push(
          stripUndefined({
            type: pick(node, 'basicType'),
            id: pick(node, 'basicID') ?? '',
            description: pick(node, 'basicDesc'),
          }),
        );
        break;
      case 'taxonomy': {
        const ref = pick(node, 'taxoRef');
        for (const e of childrenNamed(node, 'taxoElement')) {
          const acc = pick(e, 'glAccID');
          if (!acc) continue;
          const codes = [pick(e, 'txCd'), pick(e, 'txClusCd'), pick(e, 'txClusCtxtID')].filter((x) => x);
          lateTaxonomy.push([acc, codes.join(' / ') + (ref ? ` (${ref})` : '')]);
        }
        break;
      }
      case 'customerSupplier':
        af.relations.push(relation(node));
        break;
      case 'vatCode':
        af.vatCodes.push(
          stripUndefined({
            id: pick(node, 'vatID') ?? '',
            description: pick(node, 'vatDesc'),
            payAccount: pick(node, 'vatToPayAccID'),
            claimAccount: pick(node, 'vatToClaimAccID'),
          }),
        );
        break;
      case 'period':
        af.periods.push(
          stripUndefined({
            number: pick(node, 'periodNumber') ?? '',
            description: pick(node, 'periodDesc'),
            startDate: pick(node, 'startDatePeriod'),
            endDate: pick(node, 'endDatePeriod'),
            startTime: pick(node, 'startTimePeriod'),
            endTime: pick(node, 'endTimePeriod'),
          }),
        );
        break;
      case 'obLine':
        af.opening?.lines.push(
          stripUndefined({
            nr: pick(node, 'nr'),
            account: pick(node, 'accID'),
            amount: typedAmount(pick(node, 'amnt'), pick(node, 'amntTp')),
          }),
        );
        break;
      case 'trLine':
      case 'line': {
        if (parent !== 'transaction' || transaction < 0) break;
        lines.add(transactionLine(node, transaction));
        transactions.addLine(transaction);
        af.journals[transactions.journalOf(transaction)].lineCount++;
        break;
      }
      case 'sbLine':
      case 'obSbLine':
        if (subledger >= 0) af.subledgers[subledger].lines.push(subledgerLine(node));
        break;
    }
  };

  scanXml(text, {
    open(rawName, attributes) {
      const name = localName(rawName);
      seen.add(name);
      const top = stack[stack.length - 1];
      if (!rootSeen) {
        rootSeen = true;
        const attrs = parseAttributes(attributes);
        const colon = rawName.indexOf(':');
        const ns = colon < 0 ? attrs.get('xmlns') : attrs.get(`xmlns:${rawName.slice(0, colon)}`);
        if (ns !== undefined) af.namespace = ns;
      }
      if (top?.kind === 'record') {
        const node: XmlNode = { name, text: '', children: [] };
        top.node.children.push(node);
        stack.push({ kind: 'record', name, node });
      } else if (top?.kind === 'field') {
        if (!top.dropped) unknown(`${top.name}/${name}`);
        top.dropped = true;
        stack.push({ kind: 'ignored', name });
      } else if (top?.kind === 'ignored') {
        stack.push({ kind: 'ignored', name });
      } else if (CONTAINERS.has(name)) {
        stack.push({ kind: 'container', name, fields: new Map() });
        openContainer(name);
      } else if (top && RECORDS[top.name]?.includes(name)) {
        stack.push({ kind: 'record', name, node: { name, text: '', children: [] } });
      } else {
        stack.push({ kind: 'field', name, text: '', dropped: false });
      }
    },
    text(start, end, raw) {
      const top = stack[stack.length - 1];
      if (top?.kind === 'field') {
        if (!top.dropped) top.text += raw ? text.slice(start, end) : decodeEntities(text.slice(start, end));
      } else if (top?.kind === 'record' && top.node.children.length === 0) {
        top.node.text += raw ? text.slice(start, end) : decodeEntities(text.slice(start, end));
      }
    },
    close(rawName) {
      const name = localName(rawName);
      let at = stack.length - 1;
      while (at >= 0 && stack[at].name !== name) at--;
      // A stray end tag closes nothing.
      if (at < 0) return;
      while (stack.length > at) {
        const frame = stack.pop()!;
        const parent = stack[stack.length - 1];
        if (frame.kind === 'container') closeContainer(frame.name, frame.fields);
        else if (frame.kind === 'field') {
          if (!frame.dropped && parent?.kind === 'container' && !parent.fields.has(frame.name))
            parent.fields.set(frame.name, frame.text.trim());
        } else if (frame.kind === 'record') {
          frame.node.text = frame.node.text.trim();
          if (parent?.kind !== 'record') placeRecord(frame.node, parent?.name ?? '');
        }
      }
    },
  });

  // A file that ends early: the containers still open keep the fields read so far; a half-read record is left out.
  for (let at = stack.length - 1; at >= 0; at--) {
    const frame = stack[at];
    if (frame.kind === 'container') closeContainer(frame.name, frame.fields);
  }

  af.lines = lines.done();
  af.transactions = transactions.done();
  if (lateTaxonomy.length) {
    const byId = new Map(af.accounts.map((a) => [a.id, a]));
    for (const [id, entry] of lateTaxonomy) {
      const a = byId.get(id);
      if (a) (a.taxonomy ??= []).push(entry);
    }
  }
  const v = determineVersion(af.header.declaredVersion, af.namespace, seen);
  af.version = v.version;
  if (v.note) af.versionNote = v.note;
  return af;
}
