export {
  MENTION_PATTERN,
  findBacklinks,
  insertMention,
  mentionQueryAt,
  mentionSegments,
  mentionTargetIds,
  mentionToken,
  parseMentions,
} from './mentions';
export type { Backlink, MentionQuery, MentionSegment, ParsedMention } from './mentions';
export { renderMentions } from './renderMentions';
