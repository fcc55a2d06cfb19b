/** The image the viewer moves to from `index` by one step back (-1) or forward (1), wrapping at both ends. */
export function viewerStep(index: number, count: number, step: -1 | 1): number {
  return (index + step + count) % count;
}
