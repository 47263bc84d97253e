/// <reference types="vite/client" />

// The PDF renderer's worker code, started from our own worker module.
declare module 'pdfjs-dist/build/pdf.worker.min.mjs';
