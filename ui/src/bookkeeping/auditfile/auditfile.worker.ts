// One auditfile request per worker: the window starts it, posts one message and ends it on the reply.
import { handleAuditfileRequest, type AuditfileWorkerRequest } from './protocol';
import { writeXaf40 } from './writeXaf40';

self.onmessage = (e: MessageEvent<AuditfileWorkerRequest>) => {
  const reply = handleAuditfileRequest(e.data, writeXaf40);
  (self as unknown as Worker).postMessage(reply, 'bytes' in reply ? [reply.bytes] : []);
};
