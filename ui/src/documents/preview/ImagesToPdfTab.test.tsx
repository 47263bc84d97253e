// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { newFileEntry } from '../../model/fileEntry';
import { defaultImagesToPdf } from '../imagesToPdf';
import { convertButtonText, ImagesToPdfTab } from './ImagesToPdfTab';

afterEach(cleanup);

const entry = (name: string) => newFileEntry(`C:\\Data\\${name}`, 'C:\\Data', 2048);

test.each([
  [1, true, 'Afbeelding converteren naar PDF'],
  [3, true, '3 afbeeldingen samenvoegen tot PDF'],
  [3, false, '3 afbeeldingen converteren naar PDF'],
])('%i images, combine %s: "%s"', (n, combine, text) => expect(convertButtonText(n, combine)).toBe(text));

describe('ImagesToPdfTab', () => {
  test('without images it says how to select them', () => {
    render(
      <ImagesToPdfTab
        selected={[entry('a.pdf')]}
        choice={defaultImagesToPdf}
        onChoice={() => {}}
        onConvert={vi.fn()}
      />,
    );
    screen.getByText('Selecteer een of meer afbeeldingen (JPG, PNG of HEIC).');
  });

  test('lists four images and the rest as a count, converts only the images with the chosen options', async () => {
    const selected = ['a.jpg', 'b.png', 'c.heic', 'd.jpg', 'e.jpg', 'f.jpg', 'memo.docx'].map(entry);
    const convert = vi.fn(async () => {});
    const choice = { pageSize: 'origineel' as const, combine: true };
    render(<ImagesToPdfTab selected={selected} choice={choice} onChoice={() => {}} onConvert={convert} />);
    screen.getByText('+ 2 meer');
    expect(screen.queryByText('e.jpg')).toBeNull();
    await act(async () => fireEvent.click(screen.getByText('6 afbeeldingen samenvoegen tot PDF')));
    expect(convert).toHaveBeenCalledWith(selected.slice(0, 6), choice);
  });
});
