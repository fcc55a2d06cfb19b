// Driving the relation map: pointer actions, nodes found by their record id,
// and its context menu opened with the right button.
import { waitFor } from './app.mjs';

const W3C_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// For scripts: `nodeOf(id)` and the canvas's box on screen.
export const NODE_OF = `
  const nodeOf = (id) => [...document.querySelectorAll('[data-id]')].find((node) => node.dataset.id === id) || null;
  const canvas = document.querySelector('[data-testid=map-canvas]').getBoundingClientRect();`;

// Pointer input through the actions API, one sequence per call.
export const pointer = (session, actions) =>
  session.command('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
  });
export const move = (x, y) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' });

export const nodeCentre = (session, id) =>
  session.execute(`${NODE_OF}
    const box = nodeOf(arguments[0]).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`, id);
export const nodeElement = async (session, id) => (await session.execute(`${NODE_OF} return nodeOf(arguments[0]);`, id))[W3C_ELEMENT];

// Presses the right button on a node. The driver of this web view sends the
// release of any other button than the left one as a left release followed by
// a click, which a real right-click never brings (and which closes the menu);
// so the button stays down while the menu is used, as a user may hold it, and
// is let go afterwards over empty canvas. Meanwhile the held press drags the
// node along with the pointer, as it would for a user.
export async function openMenuOn(session, id) {
  const centre = await nodeCentre(session, id);
  await pointer(session, [move(centre.x, centre.y), { type: 'pointerDown', button: 2 }]);
  await waitFor(() => session.execute('return document.querySelector("main [role=menu]") !== null'), { what: 'the context menu' });
}
export async function releaseRightOverCanvas(session) {
  const spot = await session.execute(`${NODE_OF} return { x: canvas.left + canvas.width - 60, y: canvas.top + 40 };`);
  await pointer(session, [move(spot.x, spot.y), { type: 'pointerUp', button: 2 }]);
  await session.command('DELETE', '/actions');
}
