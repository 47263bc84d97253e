// The PDF renderer's worker: fetches the documents itself (see pdfWorkerFetch), then runs the renderer,
// whose message listener comes after ours.
import '../common/streamIteration';
import { fetchDocumentsInWorker } from './pdfWorkerFetch';

fetchDocumentsInWorker(self, fetch.bind(self));
void import('pdfjs-dist/build/pdf.worker.min.mjs');
