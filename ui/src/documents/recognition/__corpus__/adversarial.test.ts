import { describe, expect, it } from "vitest";
import { extractDocumentFields } from "../extract";
import { ADVERSARIAL } from "./adversarial";

const TODAY = new Date(2025, 5, 15);

describe("bad input", () => {
  it.each(ADVERSARIAL)("%s is read without an exception", (_name, text) => {
    for (const source of ["pdf-tekst", "ocr"] as const) {
      const fields = extractDocumentFields(text, source, TODAY);
      if (text.trim() === "") expect(fields).toBeUndefined();
      else expect(fields?.currency).toBeDefined();
    }
  }, 60_000);
});

describe("long texts", () => {
  it("are read from their start: the fields of the first pages still come through", () => {
    const text = `Factuur 2025-01\nTotaal 121,00\nBtw 21,00\n${"Bijlage tekst\n".repeat(10_000)}Totaal 999,00`;
    expect(extractDocumentFields(text, "pdf-tekst", TODAY)).toMatchObject({
      invoiceNumber: "2025-01",
      totalAmount: 121,
      vatAmount: 21,
    });
  });
});
