// The generated auditfile the reading benchmarks share: many journals of two-line bookings, as a
// bookkeeping package would export it, of about the size asked for.
import { closeSync, openSync, writeSync } from "node:fs";

/** Writes an XAF 3.2 file of about `targetMb` MB to `file`. */
export function writeAuditfile(file, targetMb) {
  const fd = openSync(file, "w");
  const head =
    '<?xml version="1.0" encoding="UTF-8"?>\n<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2">\n<header><fiscalYear>2023</fiscalYear>' +
    "<startDate>2023-01-01</startDate><endDate>2023-12-31</endDate><curCode>EUR</curCode><dateCreated>2024-01-15</dateCreated>" +
    "<softwareDesc>Generator</softwareDesc><softwareVersion>1</softwareVersion></header>\n<company><companyIdent>B1</companyIdent>" +
    "<companyName>Benchmark BV</companyName><taxRegistrationCountry>NL</taxRegistrationCountry><taxRegIdent>NL001B01</taxRegIdent>\n" +
    "<generalLedger>" +
    Array.from(
      { length: 200 },
      (_, i) =>
        `<ledgerAccount><accID>${1000 + i * 10}</accID><accDesc>Rekening ${i}</accDesc><accTp>${i < 100 ? "B" : "P"}</accTp><leadCode>${i}</leadCode></ledgerAccount>\n`,
    ).join("") +
    "</generalLedger>\n<transactions>\n";
  writeSync(fd, head);
  let size = head.length;
  let tx = 0;
  let lines = 0;
  const target = targetMb * 1024 * 1024;
  for (let j = 0; size < target; j++) {
    let chunk = `<journal><jrnID>J${j}</jrnID><desc>Dagboek ${j}</desc><jrnTp>M</jrnTp>\n`;
    for (let t = 0; t < 2000; t++, tx++) {
      const cents = 100 + ((tx * 7919) % 1_000_000);
      const amount = `${Math.floor(cents / 100)}.${String(cents % 100).padStart(2, "0")}`;
      const day = String(1 + (tx % 28)).padStart(2, "0");
      const month = String(1 + (tx % 12)).padStart(2, "0");
      chunk +=
        `<transaction><nr>${tx}</nr><desc>Boeking ${tx} &amp; co</desc><periodNumber>${+month}</periodNumber><trDt>2023-${month}-${day}</trDt>\n` +
        `<trLine><nr>1</nr><accID>${1000 + (tx % 100) * 10}</accID><docRef>F${tx}</docRef><effDate>2023-${month}-${day}</effDate><desc>Regel een</desc><amnt>${amount}</amnt><amntTp>D</amntTp><custSupID>R${tx % 500}</custSupID></trLine>\n` +
        `<trLine><nr>2</nr><accID>${2000 + (tx % 100) * 10}</accID><docRef>F${tx}</docRef><effDate>2023-${month}-${day}</effDate><desc>Regel twee</desc><amnt>${amount}</amnt><amntTp>C</amntTp>` +
        `<vat><vatID>H</vatID><vatPerc>21.000</vatPerc><vatAmnt>1.00</vatAmnt><vatAmntTp>C</vatAmntTp></vat></trLine></transaction>\n`;
      lines += 2;
    }
    chunk += "</journal>\n";
    writeSync(fd, chunk);
    size += chunk.length;
  }
  const tail = `<linesCount>${lines}</linesCount></transactions>\n</company>\n</auditfile>\n`;
  writeSync(fd, tail);
  closeSync(fd);
}
