import { describe, expect, it } from 'vitest';
import { CATALOGUE, QUICK_ACTIONS, itemById } from '../catalogue/catalogue';
import { normalizeQuery, scoreEntry, searchPalette } from './palette.logic';

const item = (id: string) => itemById(id)!;

describe('palette matching', () => {
  it('folds Romanian letters in both spellings and cases', () => {
    expect(normalizeQuery('ĂÂÎȘŞȚŢ ăâîșşțţ')).toBe('aaisstt aaisstt');
  });

  it.each([
    ['chitante', 'chitante', 0],
    ['CHITANȚE', 'chitante', 0],
    ['tante', 'chitante', 1],
    ['plata cash', 'chitante', 2],
    ['numerar', 'registru-casa', 2],
    ['incasarile de la locatari', 'chitante', 3],
    ['incasarile de la vecini', 'chitante', null],
    ['consulti', 'chitante', 3],
    ['registru casa', 'registru-casa', 0],
    ['casa registru', 'registru-casa', 1],
    ['casa numerar', 'registru-casa', 2],
    ['zi numerar', 'registru-casa', 3],
    ['casa xyz', 'registru-casa', null],
    ['', 'chitante', null],
  ])('%j on %s scores %s', (query, id, score) => {
    expect(scoreEntry(item(id), query)).toBe(score);
  });

  it('sorts by score, then items in catalogue order before actions', () => {
    const result = searchPalette(CATALOGUE, QUICK_ACTIONS, 'chitanta');
    const keys = result.map((r) => (r.kind === 'item' ? `i:${r.item.id}` : `a:${r.action.id}`));
    // The action's label contains the word (1); the items and the other action only have it as a synonym (2).
    expect(keys).toEqual(['a:emite-chitanta', 'i:incaseaza-plata', 'i:chitante', 'a:incaseaza-plata']);
  });
});
