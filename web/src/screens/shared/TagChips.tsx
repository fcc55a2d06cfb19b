/** A record's tags as small capsules in their order, wrapping. */
export function TagChips({ tags }: { tags: readonly string[] }) {
  return (
    <div className="flex flex-wrap gap-[6px]">
      {tags.map((tag, index) => (
        <span key={index} className="rounded-[10px] border border-[var(--hairline)] px-2 py-px font-mono text-[10px] text-[var(--ink-soft)]">
          {tag}
        </span>
      ))}
    </div>
  );
}
