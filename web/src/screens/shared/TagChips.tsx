/**
 * A record's tags as small capsules in their order, wrapping. With `cut`, a
 * tag longer than the line ends in an ellipsis (a card's fixed width); without
 * it, a long tag wraps within its capsule.
 */
export function TagChips({ tags, cut = false }: { tags: readonly string[]; cut?: boolean }) {
  return (
    <div className="flex flex-wrap gap-[6px]">
      {tags.map((tag, index) => (
        <span
          key={index}
          className={`rounded-[10px] border border-[var(--hairline)] px-2 py-px font-mono text-[10px] text-[var(--ink-soft)] ${cut ? 'max-w-full truncate' : ''}`}
        >
          {tag}
        </span>
      ))}
    </div>
  );
}
