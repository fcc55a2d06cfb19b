// A universe of realistic size for the benchmark: names of two to four words,
// bodies of a few paragraphs with mention tokens, tags, character data, and
// links between random records. Deterministic, so every run measures the same.

const WORDS = (
  'ash vale iron crown salt marsh river keep shadow thorn ember frost harbour ' +
  'raven oath silver gate elder wood storm watch hollow spire amber tide ' +
  'kuzey rüzgâr gölge taş ışık kıyı yıldız orman demir'
).split(' ');

const ENTITY_TYPES = ['character', 'faction', 'lore', 'family', 'location', 'item', 'event', 'organization'];
const RELATION_TYPES = ['parent', 'child', 'sibling', 'spouse', 'ally', 'enemy', 'mentor', 'rival', 'member', 'leader', 'custom'];

function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

export function makeUniverse(recordCount, linkCount, seed = 7) {
  const next = random(seed);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const words = (n) => Array.from({ length: n }, () => pick(WORDS)).join(' ');
  const capital = (text) => text.replace(/(^|\s)\S/g, (c) => c.toUpperCase());
  const hex = (n) => Array.from({ length: n }, () => Math.floor(next() * 16).toString(16)).join('');
  const ids = Array.from({ length: recordCount }, () => `${hex(8)}-${hex(4)}-4${hex(3)}-a${hex(3)}-${hex(12)}`);
  const names = ids.map(() => capital(words(2 + Math.floor(next() * 3))));

  const entities = ids.map((id, index) => {
    const type = ENTITY_TYPES[index % ENTITY_TYPES.length];
    const paragraphs = Array.from({ length: 2 + Math.floor(next() * 3) }, () => {
      const target = Math.floor(next() * recordCount);
      return `${capital(words(40 + Math.floor(next() * 40)))}. See [[${ids[target]}|${names[target]}]].`;
    });
    const stamp = new Date(Date.UTC(2024, 0, 1) + index * 60_000).toISOString();
    return {
      id,
      universeId: 'bench',
      type,
      name: names[index],
      data: type === 'character' ? { status: pick(['alive', 'dead', 'unknown']), aliases: [capital(words(1))] } : {},
      body: paragraphs.join('\n\n'),
      tags: Array.from({ length: Math.floor(next() * 5) }, () => words(1)),
      imagePaths: [],
      createdAt: stamp,
      updatedAt: stamp,
    };
  });

  const links = Array.from({ length: linkCount }, () => {
    const link = { sourceId: pick(ids), targetId: pick(ids) };
    if (next() < 0.8) link.relationshipType = pick(RELATION_TYPES);
    if (next() < 0.3) link.relationshipLabel = words(2);
    return link;
  });
  return { entities, links };
}

// Records of plain ASCII text, a body of a line and 300 filler letters, as the
// native store benchmark makes them: 10,000 of them answer about 8.8 MB.
export function makePlainRecords(recordCount) {
  const types = ['character', 'faction', 'location', 'lore', 'item', 'event', 'creature', 'note'];
  return Array.from({ length: recordCount }, (_, n) => ({
    id: `rec-${n}`,
    type: types[n % types.length],
    name: `Record ${n} of Velmora`,
    data: { age: String(20 + (n % 60)), origin: 'Valdris', role: 'Captain of the guard', status: 'alive' },
    body: `Born in the northern marches, rec-${n} served the river council for many years before the schism. ` +
      `Allied with [[rec-${(n + 1) % recordCount}|Someone]] during the long winter; ${'x'.repeat(300)}`,
    tags: ['north', 'council', `tag-${n % 17}`],
    imagePaths: [`https://images.example/rec-${n}.webp`],
    createdAt: '2024-05-01T10:00:00.000Z',
    updatedAt: '2024-05-01T10:00:00.000Z',
  }));
}
