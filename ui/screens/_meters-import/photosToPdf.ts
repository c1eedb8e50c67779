// Photos of a paper list put together as one PDF, so the service reads them as one document: each photo
// drawn on white (transparent parts would turn black in JPEG), its longer side brought down to 2400 px,
// encoded as JPEG at quality 0.88 and placed on its own page 595 points wide. pdf-lib is loaded only
// when photos are chosen.

export const PHOTO_MAX_SIDE = 2400;
export const PHOTO_JPEG_QUALITY = 0.88;
export const PHOTO_PAGE_WIDTH = 595;

/** The drawn size: the longer side at most 2400 px, the proportions kept, never enlarged. */
export function scaledSize(width: number, height: number, max = PHOTO_MAX_SIDE): { width: number; height: number } {
  const scale = Math.min(1, max / Math.max(width, height, 1));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** The page of a photo: 595 points wide, as tall as its proportions ask. */
export function photoPageSize(width: number, height: number): { width: number; height: number } {
  return { width: PHOTO_PAGE_WIDTH, height: (PHOTO_PAGE_WIDTH * height) / Math.max(width, 1) };
}

/** A photo this browser cannot decode; its message names the file. */
export class UnreadablePhoto extends Error {
  constructor(name: string) {
    super(`Nu pot citi „${name}” în această aplicație. Salveaz-o ca JPG sau PNG și încearc-o din nou.`);
    this.name = 'UnreadablePhoto';
  }
}

async function decode(file: Blob): Promise<{ source: CanvasImageSource; width: number; height: number; close(): void }> {
  if (typeof createImageBitmap === 'function') {
    const bitmap = await createImageBitmap(file);
    return { source: bitmap, width: bitmap.width, height: bitmap.height, close: () => bitmap.close() };
  }
  const url = URL.createObjectURL(file);
  try {
    const img = new Image();
    img.src = url;
    await img.decode();
    return { source: img, width: img.naturalWidth, height: img.naturalHeight, close: () => undefined };
  } finally {
    URL.revokeObjectURL(url);
  }
}

async function toJpeg(file: File): Promise<{ bytes: Uint8Array; width: number; height: number }> {
  let image;
  try {
    image = await decode(file);
  } catch {
    throw new UnreadablePhoto(file.name);
  }
  try {
    const size = scaledSize(image.width, image.height);
    const canvas = document.createElement('canvas');
    canvas.width = size.width;
    canvas.height = size.height;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new UnreadablePhoto(file.name);
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, size.width, size.height);
    ctx.drawImage(image.source, 0, 0, size.width, size.height);
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', PHOTO_JPEG_QUALITY));
    if (!blob) throw new UnreadablePhoto(file.name);
    return { bytes: new Uint8Array(await blob.arrayBuffer()), ...size };
  } finally {
    image.close();
  }
}

/** One PDF of the photos, a page each, in the order given. */
export async function photosToPdf(files: File[]): Promise<Uint8Array> {
  const { PDFDocument } = await import('pdf-lib');
  const doc = await PDFDocument.create();
  for (const file of files) {
    const jpeg = await toJpeg(file);
    const embedded = await doc.embedJpg(jpeg.bytes);
    const page = photoPageSize(jpeg.width, jpeg.height);
    doc.addPage([page.width, page.height]).drawImage(embedded, { x: 0, y: 0, width: page.width, height: page.height });
  }
  return doc.save();
}
