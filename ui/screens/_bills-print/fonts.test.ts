// @vitest-environment node
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FONT_FILES, FONT_LOAD_ERROR, fetchFontBytes, forgetLoadedFonts, loadFonts, loadPdfKit, type FontFamily } from './fonts';

const FONT_DIR = resolve(__dirname, '../../assets/fonts');

/** Answers a font address with the file of the same name from the assets folder. */
function fileFetch(url: string): Promise<Response> {
  const name = decodeURIComponent(url.split('/').pop()!.split('?')[0]);
  return Promise.resolve(new Response(readFileSync(resolve(FONT_DIR, name))));
}

describe('font loading', () => {
  beforeEach(() => forgetLoadedFonts());
  afterEach(() => vi.unstubAllGlobals());

  it('fetches each address once and shares the bytes between documents', async () => {
    const fetchMock = vi.fn(fileFetch);
    vi.stubGlobal('fetch', fetchMock);
    const [a, b] = await Promise.all([fetchFontBytes(FONT_FILES.inter.regular), fetchFontBytes(FONT_FILES.inter.regular)]);
    await fetchFontBytes(FONT_FILES.inter.regular);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(a).toBe(b);
    expect(a.byteLength).toBeGreaterThan(100_000);
  });

  it.each([
    ['an error status', () => Promise.resolve(new Response('nu', { status: 404 }))],
    ['a network failure', () => Promise.reject(new TypeError('Failed to fetch'))],
  ])('reports %s in Romanian and fetches again next time', async (_label, failing) => {
    const fetchMock = vi.fn(failing as (url: string) => Promise<Response>);
    vi.stubGlobal('fetch', fetchMock);
    await expect(fetchFontBytes(FONT_FILES.serif.bold)).rejects.toThrow(FONT_LOAD_ERROR);
    fetchMock.mockImplementation(fileFetch);
    await expect(fetchFontBytes(FONT_FILES.serif.bold)).resolves.toBeInstanceOf(Uint8Array);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it.each<FontFamily>(['inter', 'serif', 'mono'])('embeds the whole %s family with the Romanian letters', async (family) => {
    vi.stubGlobal('fetch', vi.fn(fileFetch));
    const { PDFDocument } = await loadPdfKit();
    const doc = await PDFDocument.create();
    const fonts = await loadFonts(doc, family);
    const page = doc.addPage();
    page.drawText('Întreținere ăâîșț ĂÂÎȘȚ 1.234,56', { font: fonts.regular, size: 10, x: 20, y: 700 });
    page.drawText('Total de achitat', { font: fonts.bold, size: 10, x: 20, y: 680 });
    const bytes = await doc.save();
    // Whole fonts make the file at least as large as the two font programs' compressed bytes;
    // subset fonts with a handful of glyphs would stay in the tens of kilobytes.
    expect(bytes.byteLength).toBeGreaterThan(150_000);
    expect(fonts.regular.widthOfTextAtSize('ș', 10)).toBeGreaterThan(0);
  }, 30_000);
});
