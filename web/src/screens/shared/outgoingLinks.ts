import type { Link } from '../../store';

/** One text per ordered pair of ends: the host keeps one link per pair. */
export const pairKey = (link: Link): string => `${link.sourceId}\u0000${link.targetId}`;

/** A source's outgoing links in list order: what `set_links` replaces for it on the host. */
export function outgoingOf(links: readonly Link[], sourceId: string): Link[] {
  return links.filter((link) => link.sourceId === sourceId);
}

/**
 * Each source's outgoing links in list order. Given `sources`, only those are
 * grouped, each starting with an empty list, in the order given.
 */
export function outgoingBySource(links: readonly Link[], sources?: Iterable<string>): Map<string, Link[]> {
  const bySource = new Map<string, Link[]>();
  if (sources) for (const source of sources) bySource.set(source, []);
  for (const link of links) {
    const list = bySource.get(link.sourceId);
    if (list) list.push(link);
    else if (!sources) bySource.set(link.sourceId, [link]);
  }
  return bySource;
}
