/**
 * Slot for the relation map (the view of activeView "graph"). Renders nothing
 * until the map itself is built.
 */
export function RelationMap() {
  return null;
}
