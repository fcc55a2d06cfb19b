// Native windows are invisible to WebDriver: find and answer them with xdotool.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

function xdotool(display, args, timeoutMs = 15_000) {
  return run('xdotool', args, { env: { ...process.env, DISPLAY: display, LANG: 'C.UTF-8' }, timeout: timeoutMs });
}

// Ids of the visible windows whose name matches the regular expression.
export async function findWindows(display, namePattern) {
  try {
    const { stdout } = await xdotool(display, ['search', '--onlyvisible', '--name', namePattern]);
    return stdout.split('\n').filter(Boolean);
  } catch (error) {
    if (error.code === 1) return []; // nothing matched
    throw error;
  }
}

// Waits until a window of that name is shown; answers its id.
export async function waitForWindow(display, namePattern, timeoutMs = 15_000) {
  const { stdout } = await xdotool(display, ['search', '--sync', '--onlyvisible', '--name', namePattern], timeoutMs);
  return stdout.split('\n').filter(Boolean)[0];
}

export async function focus(display, windowId) {
  // windowactivate needs a window manager; windowfocus does not.
  await xdotool(display, ['windowfocus', '--sync', windowId]);
}

export async function keys(display, ...keyNames) {
  await xdotool(display, ['key', '--clearmodifiers', ...keyNames]);
}

export async function type(display, text) {
  await xdotool(display, ['type', '--delay', '5', text]);
}

async function windowSize(display, windowId) {
  const { stdout } = await xdotool(display, ['getwindowgeometry', '--shell', windowId]);
  const value = (key) => Number(new RegExp(`^${key}=(\\d+)$`, 'm').exec(stdout)?.[1] ?? 0);
  return { width: value('WIDTH'), height: value('HEIGHT') };
}

async function isVisible(display, windowId) {
  return (await findWindows(display, '.*')).includes(windowId);
}

// The save dialog: the whole name field replaced by an absolute path. With
// replace, the dialog's question about an existing file (a new window without
// a title) is answered "Replace". Return goes again when the name field's
// completion pop-up took the first one.
export async function answerSaveDialog(display, windowId, absolutePath, { replace = false } = {}) {
  await focus(display, windowId);
  await keys(display, 'ctrl+a');
  await type(display, absolutePath);
  const before = new Set(await findWindows(display, '.*'));
  const deadline = Date.now() + 15_000;
  let nextReturn = 0;
  for (;;) {
    if (!(await isVisible(display, windowId))) return;
    let question;
    if (replace && nextReturn !== 0) {
      for (const id of await findWindows(display, '.*')) {
        if (before.has(id)) continue;
        const size = await windowSize(display, id);
        if (size.width > 50 && size.height > 50) question = id;
      }
    }
    if (question) {
      await focus(display, question);
      await keys(display, 'alt+r');
      replace = false;
      nextReturn = Date.now() + 2_000;
    } else if (Date.now() >= nextReturn) {
      await focus(display, windowId);
      await keys(display, 'Return');
      nextReturn = Date.now() + 2_000;
    }
    if (Date.now() > deadline) throw new Error('the save dialog did not take the path');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export async function cancelDialog(display, windowId) {
  await focus(display, windowId);
  await keys(display, 'Escape');
}

// What a window manager sends when the user closes a window: a WM_DELETE_WINDOW
// message. xdotool has none (its windowclose destroys the window under the
// program), so libX11 is called through Python's ctypes.
const CLOSE_WINDOW = `
import ctypes, sys
x11 = ctypes.CDLL('libX11.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5), ('pad', ctypes.c_long * 12)]
display = x11.XOpenDisplay(None)
window = int(sys.argv[1])
message = ClientMessage(type=33, display=display, window=window, format=32,
                        message_type=x11.XInternAtom(display, b'WM_PROTOCOLS', 0))
message.data[0] = x11.XInternAtom(display, b'WM_DELETE_WINDOW', 0)
x11.XSendEvent(display, window, 0, 0, ctypes.byref(message))
x11.XFlush(display)
x11.XCloseDisplay(display)
`;

export async function closeWindow(display, windowId) {
  await run('python3', ['-c', CLOSE_WINDOW, windowId], { env: { ...process.env, DISPLAY: display }, timeout: 15_000 });
}

function xwininfo(display, args) {
  return run('xwininfo', args, { env: { ...process.env, DISPLAY: display }, timeout: 15_000 });
}

// The pop-up windows on screen (GTK's menus, a native drop-down's list): the
// mapped override-redirect windows of a real size. GTK also maps 10×10 helper
// windows outside the screen; those are left out.
export async function popupWindows(display) {
  const { stdout } = await xwininfo(display, ['-root', '-children']);
  const found = [];
  for (const [, id] of stdout.matchAll(/^\s+(0x[0-9a-f]+) /gm)) {
    let info;
    try {
      ({ stdout: info } = await xwininfo(display, ['-id', id]));
    } catch {
      continue; // gone meanwhile
    }
    const value = (key) => new RegExp(`${key}:\\s+(\\S+)`).exec(info)?.[1];
    if (value('Map State') !== 'IsViewable' || value('Override Redirect State') !== 'yes') continue;
    const box = {
      id,
      x: Number(value('Absolute upper-left X')),
      y: Number(value('Absolute upper-left Y')),
      width: Number(value('Width')),
      height: Number(value('Height')),
    };
    if (box.width >= 20 && box.height >= 20 && box.x >= 0 && box.y >= 0) found.push(box);
  }
  return found;
}

// The window role GTK gives every file chooser dialog. The export's save
// dialog has no title of its own (the platform's default shows, the same as
// the main window's), so tests find it by this role.
export const FILE_CHOOSER_ROLE = 'GtkFileChooserDialog';

async function windowRole(display, windowId) {
  try {
    const { stdout } = await run('xprop', ['-id', windowId, 'WM_WINDOW_ROLE'], { env: { ...process.env, DISPLAY: display }, timeout: 15_000 });
    return /= "(.*)"$/m.exec(stdout)?.[1] ?? null;
  } catch {
    return null; // the window went away meanwhile
  }
}

// Ids of the visible windows with that role.
export async function findWindowsWithRole(display, role) {
  const found = [];
  for (const id of await findWindows(display, '.*')) {
    if ((await windowRole(display, id)) === role) found.push(id);
  }
  return found;
}

// A real click of a mouse button (1 left, 3 right) at a point of the screen.
export async function clickScreen(display, x, y, button = 1) {
  await xdotool(display, ['mousemove', String(Math.round(x)), String(Math.round(y)), 'click', String(button)]);
}

// Waits until a file chooser dialog is shown; answers its id.
export async function waitForFileChooser(display, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const [id] = await findWindowsWithRole(display, FILE_CHOOSER_ROLE);
    if (id) return id;
    if (Date.now() > deadline) throw new Error('no file chooser dialog was shown');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The window a dialog belongs to (WM_TRANSIENT_FOR), as a decimal id like
// xdotool's; null when it belongs to none.
export async function transientFor(display, windowId) {
  const { stdout } = await run('xprop', ['-id', windowId, 'WM_TRANSIENT_FOR'], { env: { ...process.env, DISPLAY: display }, timeout: 15_000 });
  const id = /window id # (0x[0-9a-f]+)/i.exec(stdout)?.[1];
  return id ? String(Number.parseInt(id, 16)) : null;
}

// A window's place and size on the screen.
export async function windowBox(display, windowId) {
  const { stdout } = await xdotool(display, ['getwindowgeometry', '--shell', windowId]);
  const value = (key) => Number(new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(stdout)?.[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

// Whether a dialog belongs to the main window and lies centred over it (to a
// few pixels): what the user sees of a dialog of the window.
export async function dialogOfWindow(display, dialogId, mainId) {
  const [owner, dialog, main] = await Promise.all([transientFor(display, dialogId), windowBox(display, dialogId), windowBox(display, mainId)]);
  const offset = (start, size, outerStart, outerSize) => Math.abs(start + size / 2 - (outerStart + outerSize / 2));
  return {
    owned: owner === mainId,
    centred: offset(dialog.x, dialog.width, main.x, main.width) <= 3 && offset(dialog.y, dialog.height, main.y, main.height) <= 3,
  };
}

export async function windowName(display, windowId) {
  const { stdout } = await xdotool(display, ['getwindowname', windowId]);
  return stdout.replace(/\n$/, '');
}

// A real click of the left button at a point of a window (its own
// coordinates), after the pointer has rested there a moment, as a hand's does.
export async function clickInWindow(display, windowId, x, y) {
  await xdotool(display, ['mousemove', '--window', windowId, String(Math.round(x)), String(Math.round(y))]);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await xdotool(display, ['click', '1']);
}

// The colours of a box of a window (in the window's own coordinates), as the
// X server holds them: RGB bytes, row by row, read with libX11's XGetImage
// through Python's ctypes.
const READ_PIXELS = `
import ctypes, sys
x11 = ctypes.CDLL('libX11.so.6')
class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int), ('format', ctypes.c_int),
                ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int),
                ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int),
                ('red_mask', ctypes.c_ulong), ('green_mask', ctypes.c_ulong), ('blue_mask', ctypes.c_ulong)]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
def channel(pixel, mask):
    shift = (mask & -mask).bit_length() - 1
    return ((pixel & mask) >> shift) * 255 // (mask >> shift)
display = x11.XOpenDisplay(None)
window, x, y, width, height = (int(value, 0) for value in sys.argv[1:6])
image = x11.XGetImage(display, window, x, y, width, height, 0xffffffff, 2)  # all planes, ZPixmap
if not image:
    sys.exit('XGetImage failed')
info = image.contents
out = bytearray()
for row in range(height):
    for column in range(width):
        pixel = x11.XGetPixel(image, column, row)
        out += bytes((channel(pixel, info.red_mask), channel(pixel, info.green_mask), channel(pixel, info.blue_mask)))
x11.XDestroyImage(image)
x11.XCloseDisplay(display)
sys.stdout.buffer.write(out)
`;

export async function windowPixels(display, windowId, { x, y, width, height }) {
  const { stdout } = await run('python3', ['-c', READ_PIXELS, windowId, ...[x, y, width, height].map(String)], {
    env: { ...process.env, DISPLAY: display },
    encoding: 'buffer',
    maxBuffer: 64 * 1024 * 1024,
    timeout: 15_000,
  });
  return stdout;
}

// What a box of a window shows: its place and its pixels. The same page in
// the same renderer draws the same pixels; a blinking caret or a hover's shade
// may differ in a few.
const PIXEL_TOLERANCE = 8; // per colour channel
const ALIKE_SHARE = 0.99;

const closeColours = (a, i, b, j) =>
  Math.abs(a[i] - b[j]) <= PIXEL_TOLERANCE && Math.abs(a[i + 1] - b[j + 1]) <= PIXEL_TOLERANCE && Math.abs(a[i + 2] - b[j + 2]) <= PIXEL_TOLERANCE;

// The share of the pixels of two looks of one box whose colours are close.
function alikeShare(a, b) {
  let alike = 0;
  for (let i = 0; i < a.length; i += 3) if (closeColours(a, i, b, i)) alike += 1;
  return alike / (a.length / 3);
}

// The share of the pixels whose colour is far from the box's commonest one.
function detailShare(pixels) {
  const counts = new Map();
  for (let i = 0; i < pixels.length; i += 3) {
    const colour = pixels.readUIntBE(i, 3);
    counts.set(colour, (counts.get(colour) ?? 0) + 1);
  }
  const [common] = [...counts].reduce((best, entry) => (entry[1] > best[1] ? entry : best));
  const background = Buffer.from([common >> 16, (common >> 8) & 0xff, common & 0xff]);
  let far = 0;
  for (let i = 0; i < pixels.length; i += 3) if (!closeColours(pixels, i, background, 0)) far += 1;
  return far / (pixels.length / 3);
}

// A box as it shows once it stays alike a moment (an animation has ended), to
// wait for later. It must show something besides one colour: a plain box
// would also match a window that shows nothing yet.
export async function steadyLook(display, windowId, box, { timeoutMs = 30_000 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let pixels = await windowPixels(display, windowId, box);
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 300));
    const next = await windowPixels(display, windowId, box);
    if (alikeShare(pixels, next) >= ALIKE_SHARE) {
      if (detailShare(next) < 0.01) throw new Error(`the box ${JSON.stringify(box)} shows nearly one colour only`);
      return { box, pixels: next };
    }
    if (Date.now() > deadline) throw new Error(`the box ${JSON.stringify(box)} did not stay still`);
    pixels = next;
  }
}

// Waits until a window's box looks alike a look taken before (in another
// program's window of the same size, or earlier).
export async function waitForLook(display, windowId, look, { timeoutMs = 60_000, what = 'the look' } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const share = alikeShare(look.pixels, await windowPixels(display, windowId, look.box));
    if (share >= ALIKE_SHARE) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (${(share * 100).toFixed(1)} % of the pixels alike)`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
