// The association's apartments as the configuration screens pick them (the invitation's apartments, an
// area's members): number, building and staircase, sorted by number, with the staircase groups.
import { compareApartmentNumbers, foldText } from '../../core/format/text';

export interface ApartmentChoice {
  id: string;
  number: string;
  buildingId: string;
  buildingName: string;
  staircaseId: string;
  staircaseName: string;
  /** "Bloc Demo · Scara A" style, see staircaseLabel. */
  staircaseLabel: string;
  search: string;
}

type Named = { id?: unknown; name?: unknown; building?: unknown } | null | undefined;

function text(value: unknown): string {
  return value === null || value === undefined ? '' : String(value).trim();
}

/** A name that already begins with the word keeps it: "Scara A" stays, "A" becomes "Scara A". */
export function withWord(word: string, name: string): string {
  return foldText(name).startsWith(foldText(word)) ? name : `${word} ${name}`;
}

/** "Bloc {building} · Scara {staircase}", "Scara {staircase}", "Bloc {building}" or "Fără scară". */
export function staircaseLabel(building: string, staircase: string): string {
  if (building && staircase) return `${withWord('Bloc', building)} · ${withWord('Scara', staircase)}`;
  if (staircase) return withWord('Scara', staircase);
  if (building) return withWord('Bloc', building);
  return 'Fără scară';
}

/** One choice from a GET /apartments record; null without an id. */
export function readApartmentChoice(raw: unknown): ApartmentChoice | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  const id = text(r.id);
  if (!id) return null;
  const staircase = r.staircase as Named;
  const building = (r.building as Named) ?? (staircase?.building as Named);
  const number = text(r.number);
  const buildingName = text(building?.name);
  const staircaseName = text(staircase?.name);
  return {
    id,
    number,
    buildingId: text(building?.id ?? r.building_id),
    buildingName,
    staircaseId: text(staircase?.id ?? r.staircase_id),
    staircaseName,
    staircaseLabel: staircaseLabel(buildingName, staircaseName),
    search: foldText(`${number} ${buildingName} ${staircaseName}`),
  };
}

export function sortChoices(list: readonly ApartmentChoice[]): ApartmentChoice[] {
  return [...list].sort((a, b) => compareApartmentNumbers(a.number, b.number) || a.staircaseLabel.localeCompare(b.staircaseLabel, 'ro'));
}

/** Folded match on number, building and staircase. */
export function searchChoices(list: readonly ApartmentChoice[], query: string): ApartmentChoice[] {
  const q = foldText(query.trim());
  return q === '' ? [...list] : list.filter((a) => a.search.includes(q));
}

export interface ChoiceGroup {
  key: string;
  label: string;
  apartments: ApartmentChoice[];
}

/** Consecutive groups by staircase, in the order of the staircases' first apartments, each sorted by number. */
export function groupByStaircase(list: readonly ApartmentChoice[]): ChoiceGroup[] {
  const groups = new Map<string, ChoiceGroup>();
  const ordered = [...list].sort(
    (a, b) => a.staircaseLabel.localeCompare(b.staircaseLabel, 'ro', { numeric: true }) || compareApartmentNumbers(a.number, b.number),
  );
  for (const a of ordered) {
    const key = `${a.buildingId}|${a.staircaseId}`;
    let group = groups.get(key);
    if (!group) {
      group = { key, label: a.staircaseLabel, apartments: [] };
      groups.set(key, group);
    }
    group.apartments.push(a);
  }
  return [...groups.values()];
}
