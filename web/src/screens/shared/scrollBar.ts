// A scroll bar drawn by the page takes room beside the content; the web view's
// own overlay bar would lie over the right end of the rows and catch their clicks.
export const PAGE_SCROLL_BAR =
  '[&::-webkit-scrollbar]:w-[8px] [&::-webkit-scrollbar-thumb]:rounded-[4px] [&::-webkit-scrollbar-thumb]:bg-[var(--hairline)]';
