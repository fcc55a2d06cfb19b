import type { Link } from '../../store';
import { mentionTargetIds } from '../../mentions';
import type { RelationshipRow } from './relationshipRows';
import { outgoingBySource, pairKey } from '../shared/outgoingLinks';

export interface SaveInput {
  recordId: string;
  /** The store's links before the save, in order. */
  linksBefore: readonly Link[];
  /** Ids of the records the page holds (the current universe's). */
  loadedIds: { has(id: string): boolean };
  rows: readonly RelationshipRow[];
  body: string;
}

export interface HostLinkCall {
  sourceId: string;
  links: Link[];
}

export interface SavePlan {
  /** The store's new link list. */
  links: Link[];
  /** `set_links` calls in order: the record's own list first, then each record that linked into it. */
  hostCalls: HostLinkCall[];
  /** Mention links then outgoing row links, repeats included, for the hosted backend. */
  cloudLinks: Link[];
}

/**
 * What a save does to links. Links that do not touch the record stay; so do
 * links to or from records that are not loaded (another universe, an unknown
 * id), and incoming links whose row was kept. The record's outgoing links are
 * then its mentions (untyped) followed by its outgoing rows; of several links
 * for one pair the first wins.
 */
export function planSave({ recordId, linksBefore, loadedIds, rows, body }: SaveInput): SavePlan {
  const keptIncoming = new Set(rows.filter((row) => row.direction === 'incoming').map((row) => row.targetId));
  const kept = linksBefore.filter((link) => {
    const outgoing = link.sourceId === recordId;
    if (!outgoing && link.targetId !== recordId) return true;
    const otherId = outgoing ? link.targetId : link.sourceId;
    if (!loadedIds.has(otherId)) return true;
    return !outgoing && keptIncoming.has(link.sourceId);
  });

  const mentionLinks: Link[] = mentionTargetIds(body).map((targetId) => ({ sourceId: recordId, targetId }));
  const rowLinks: Link[] = rows
    .filter((row) => row.direction === 'outgoing')
    .map((row) => ({
      sourceId: recordId,
      targetId: row.targetId,
      relationshipType: row.relationshipType,
      relationshipLabel: row.relationshipLabel,
    }));
  const cloudLinks = [...mentionLinks, ...rowLinks];

  const links = [...kept];
  const seen = new Set(kept.map(pairKey));
  for (const link of cloudLinks) {
    const key = pairKey(link);
    if (seen.has(key)) continue;
    seen.add(key);
    links.push(link);
  }

  // The record first, then every record that linked into it, in the order of its first such link.
  const sources = new Set([recordId]);
  for (const link of linksBefore) if (link.targetId === recordId) sources.add(link.sourceId);
  const hostCalls = [...outgoingBySource(links, sources)].map(([sourceId, outgoing]) => ({ sourceId, links: outgoing }));
  return { links, hostCalls, cloudLinks };
}
