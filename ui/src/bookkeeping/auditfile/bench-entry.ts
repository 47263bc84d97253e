// What the reading benchmark calls: the worker's read path without the worker.
export { decodeAuditfileText } from './decode';
export { readAuditfile, readAuditfileBytes } from './read';
export { auditfileTransferables } from './model';
