// The PDF writer and the fonts the interface's own documents embed. Both are large, so they load
// on the first document only: the writer once for the whole interface, each font file once per
// address. A failed load is forgotten, so the next document tries again instead of failing forever.
import type { PDFDocument, PDFFont } from 'pdf-lib';
import interRegularUrl from '../../assets/fonts/Inter-Regular.otf?url';
import interBoldUrl from '../../assets/fonts/Inter-Bold.otf?url';
import serifRegularUrl from '../../assets/fonts/NotoSerif-Regular.ttf?url';
import serifBoldUrl from '../../assets/fonts/NotoSerif-Bold.ttf?url';
import monoRegularUrl from '../../assets/fonts/DejaVuSansMono.ttf?url';
import monoBoldUrl from '../../assets/fonts/DejaVuSansMono-Bold.ttf?url';

export const FONT_LOAD_ERROR = 'Nu am putut încărca fontul PDF.';

/** The font families a document can be written in: sans-serif, serif, and one with figures of equal width. */
export type FontFamily = 'inter' | 'serif' | 'mono';

export const FONT_FILES: Readonly<Record<FontFamily, { regular: string; bold: string }>> = {
  inter: { regular: interRegularUrl, bold: interBoldUrl },
  serif: { regular: serifRegularUrl, bold: serifBoldUrl },
  mono: { regular: monoRegularUrl, bold: monoBoldUrl },
};

type PdfLib = typeof import('pdf-lib');

/** The parts of the PDF writer the documents use, and the font reader it needs for embedded fonts. */
export interface PdfKit {
  PDFDocument: PdfLib['PDFDocument'];
  StandardFonts: PdfLib['StandardFonts'];
  PageSizes: PdfLib['PageSizes'];
  rgb: PdfLib['rgb'];
  degrees: PdfLib['degrees'];
  fontkit: unknown;
}

let kitLoad: Promise<PdfKit> | null = null;

/** The PDF writer, loaded once; a failed load is forgotten so the next call imports again. */
export function loadPdfKit(): Promise<PdfKit> {
  if (!kitLoad) {
    kitLoad = Promise.all([import('pdf-lib'), import('@pdf-lib/fontkit')])
      .then(([lib, fontkitModule]) => {
        const fontkit = (fontkitModule as { default?: unknown }).default ?? fontkitModule;
        return {
          PDFDocument: lib.PDFDocument,
          StandardFonts: lib.StandardFonts,
          PageSizes: lib.PageSizes,
          rgb: lib.rgb,
          degrees: lib.degrees,
          fontkit,
        };
      })
      .catch((error: unknown) => {
        kitLoad = null;
        throw error;
      });
  }
  return kitLoad;
}

const fontBytes = new Map<string, Promise<Uint8Array>>();

/**
 * The bytes of one font file, fetched once per address and kept for later documents. A network
 * failure or an error status rejects with the Romanian message and is forgotten, so the next
 * document fetches again.
 */
export function fetchFontBytes(url: string): Promise<Uint8Array> {
  let pending = fontBytes.get(url);
  if (!pending) {
    pending = fetch(url)
      .then(async (response) => {
        if (!response.ok) throw new Error(FONT_LOAD_ERROR);
        return new Uint8Array(await response.arrayBuffer());
      })
      .catch((error: unknown) => {
        fontBytes.delete(url);
        if (error instanceof Error && error.message === FONT_LOAD_ERROR) throw error;
        throw new Error(FONT_LOAD_ERROR, { cause: error });
      });
    fontBytes.set(url, pending);
  }
  return pending;
}

export interface PdfFonts {
  regular: PDFFont;
  bold: PDFFont;
}

/**
 * The regular and bold cut of a family embedded into the document. The fonts are embedded whole,
 * not subset: a subset keeps only the glyphs drawn so far, and pages added or text changed later
 * would miss letters.
 */
export async function loadFonts(doc: PDFDocument, family: FontFamily = 'inter'): Promise<PdfFonts> {
  const kit = await loadPdfKit();
  const files = FONT_FILES[family] ?? FONT_FILES.inter;
  const [regularBytes, boldBytes] = await Promise.all([fetchFontBytes(files.regular), fetchFontBytes(files.bold)]);
  doc.registerFontkit(kit.fontkit as Parameters<PDFDocument['registerFontkit']>[0]);
  // Contextual alternates are off: Inter swaps the colon between figures for a raised glyph that
  // has no character of its own, and the text copied or searched in the PDF would lose its colons.
  const features = { calt: false };
  const [regular, bold] = await Promise.all([
    doc.embedFont(regularBytes, { subset: false, features }),
    doc.embedFont(boldBytes, { subset: false, features }),
  ]);
  return { regular, bold };
}

/** Forgets the loaded fonts; tests use it to start each case from an empty cache. */
export function forgetLoadedFonts(): void {
  fontBytes.clear();
}
