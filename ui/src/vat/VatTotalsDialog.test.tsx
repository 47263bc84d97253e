// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import type { DocumentFields } from '../model/documentFields';
import type { FieldsReading } from '../documents/pipeline/fieldsPipeline';
import { clearVatCheckCacheForTests } from '../model/vatCheckStore';
import { VatTotalsDialog } from './VatTotalsDialog';

vi.mock('../documents/preview/PreviewFrame', () => ({ PreviewFrame: () => null }));

afterEach(() => {
  cleanup();
  clearVatCheckCacheForTests();
});

const pdf = (name: string): FileEntry => ({
  id: `/adm/${name}`,
  name,
  extension: 'pdf',
  kind: 'pdf',
  size: 1,
  modifiedAt: '',
  status: null,
  location: '/adm',
  path: `/adm/${name}`,
});
const plain = (s: string | null) => (s ?? '').replace(/\u00a0/g, ' ');

function renderDialog(readings: Record<string, Partial<DocumentFields>>) {
  const files = Object.keys(readings).map(pdf);
  const cached = new Map<string, FieldsReading>(
    files.map((f) => [
      f.id,
      { fields: { currency: 'EUR', source: 'pdf-tekst', invoiceLike: true, ...readings[f.name] } },
    ]),
  );
  const onClose = vi.fn();
  render(
    <VatTotalsDialog
      request={{ location: '/adm', folderLabel: 'adm', files, folders: 0 }}
      onClose={onClose}
      onCopy={vi.fn()}
      onShowInList={vi.fn()}
      source={{ needsFields: () => false, fieldsForFile: async () => null, cachedFields: (f) => cached.get(f.id) }}
    />,
  );
  return { onClose };
}

const escape = () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });

describe('the totals dialog', () => {
  test('check mode walks the uncertain documents; a save moves on and the last returns to the overview', async () => {
    renderDialog({
      'a.pdf': { documentDate: '2025-01-10', totalAmount: 121, vatAmount: 21, amountExclVat: 100 },
      'b.pdf': {
        documentDate: '2025-01-11',
        totalAmount: 242,
        vatAmount: 42,
        amountExclVat: 200,
        amountsConsistent: true,
      },
      'c.pdf': { totalAmount: 363, vatAmount: 63, amountExclVat: 300, amountsConsistent: true },
    });
    expect(plain(screen.getByRole('dialog').textContent)).toContain('Btw-totalen · 3 bestanden uit adm');
    // a.pdf: unchecked amounts (85%); c.pdf: no date (90%); b.pdf is certain.
    fireEvent.click(screen.getByRole('button', { name: /Controleren 2/ }));
    expect(screen.getByRole('form', { name: 'Btw controleren' }).textContent).toContain('Controleren · 1 van 2a.pdf');
    expect(plain(screen.getByRole('heading').textContent)).toContain('· controleren');
    await act(async () => {
      fireEvent.keyDown(screen.getByLabelText('Grondslag'), { key: 'Enter' });
    });
    expect(plain(screen.getByRole('status').textContent)).toBe('a.pdf: bevestigd, bewaard zolang de demo openstaat');
    expect(screen.getByRole('form').textContent).toContain('Controleren · 2 van 2c.pdf');
    await act(async () => {
      fireEvent.keyDown(screen.getByLabelText('Grondslag'), { key: 'Enter' });
    });
    expect(screen.queryByRole('form')).toBeNull();
    // Both are certain now, so nothing is left to check.
    expect(screen.queryByRole('button', { name: /Controleren \d/ })).toBeNull();
  });

  test('Escape leaves the enlarged return, then check mode, and only then closes', () => {
    const { onClose } = renderDialog({ 'a.pdf': { totalAmount: 121, vatAmount: 21, amountExclVat: 100 } });
    fireEvent.click(screen.getByRole('button', { name: 'Vergroten' }));
    expect(plain(screen.getByRole('dialog').textContent)).toContain('Aangifte omzetbelasting · Alle datums');
    escape();
    expect(screen.getByRole('button', { name: 'Vergroten' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Controleren 1/ }));
    expect(screen.getByRole('form')).toBeTruthy();
    escape();
    expect(screen.queryByRole('form')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
