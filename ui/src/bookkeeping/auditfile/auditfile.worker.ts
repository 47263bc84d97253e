// One auditfile request per worker: the window starts it, posts its messages and ends it on the reply.
import { auditfileWorkerHandler, type AuditfileWorkerRequest } from './protocol';
import { auditfileTransferables } from './model';
import { writeXaf40 } from './writeXaf40';

const handle = auditfileWorkerHandler(writeXaf40);

self.onmessage = (e: MessageEvent<AuditfileWorkerRequest>) => {
  const reply = handle(e.data);
  if (!reply) return;
  // The line store's buffers move to the window rather than being copied.
  const transfer =
    'bytes' in reply ? [reply.bytes] : 'auditfile' in reply ? auditfileTransferables(reply.auditfile) : [];
  (self as unknown as Worker).postMessage(reply, transfer);
};
