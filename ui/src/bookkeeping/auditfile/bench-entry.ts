// What the reading benchmark calls: the worker's read path without the worker, and what the viewer
// makes of the model, for comparing readers by what they show.
export { decodeAuditfileText } from './decode';
export { AuditfileStreamRead, readAuditfile, readAuditfileBytes } from './read';
export { auditfileTransferables } from './model';
export { linesAt, transactionsAt } from './lineStore';
export { buildViewModel, computeSums } from './viewModel';
export { checkAuditfile } from './checks';
export { mutationRows, openItems, searchWords, usedPeriods } from './lists';
