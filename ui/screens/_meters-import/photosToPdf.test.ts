import { describe, expect, it } from 'vitest';
import { photoPageSize, scaledSize } from './photosToPdf';

describe('photos as pages', () => {
  it.each([
    [4000, 3000, { width: 2400, height: 1800 }],
    [3000, 4000, { width: 1800, height: 2400 }],
    [1200, 800, { width: 1200, height: 800 }],  // never enlarged
    [2401, 1, { width: 2400, height: 1 }],
  ])('draws %i × %i as %o', (w, h, size) => expect(scaledSize(w, h)).toEqual(size));

  it('gives every page 595 points of width and the photo\'s proportions', () => {
    expect(photoPageSize(2400, 1800)).toEqual({ width: 595, height: 446.25 });
    expect(photoPageSize(1800, 2400).height).toBeCloseTo(793.33, 2);
  });
});
