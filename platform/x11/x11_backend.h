#pragma once
// The x11 back-end of the Linux platform layer: real windows through Xlib,
// OpenGL through GLX, fonts through fontconfig and FreeType.
//
// [X] Windows: X windows of the requested client size; UTF-8 titles
//     (_NET_WM_NAME); owners as transient-for; show, hide, minimize, maximize
//     and restore; moves and resizes, the tracking sizes as size hints. A
//     window manager is whoever redirects the root (EWMH or not), read again
//     at each request it would carry out and after what says it may have come
//     or gone (its check window, the root's properties, a frame's end, a
//     reparenting); each request goes by what its _NET_SUPPORTED lists:
//     iconify by WM_CHANGE_STATE, maximize by _NET_WM_STATE or a configure
//     request to the work area less its frame; without one the layer does it
//     itself. _NET_WM_STATE counts only while the running window manager
//     lists it. Each window's state and geometry are read from the server
//     after the events that touch it (map state, WM_STATE, _NET_WM_STATE, its
//     place on the root, its frame's moves, through any number of windows
//     between) and only the difference reaches the core. One change of state
//     per window is in progress at a time (window_changes.h): asked by the
//     program, it is reported once the server shows it whole (its state with
//     its area: both axes of a maximize, the restored area of a restore), and
//     not at all when the window manager's answer comes to rest without it;
//     ShowWindow calls in a row compose on it (an icon asked is shown before
//     the window leaves it); a change the window manager makes itself is
//     reported whole too. A window manager that starts or ends takes over or
//     hands back the states the other made, and the markings one leaves are
//     corrected. WM_DELETE_WINDOW as a close request; a window another client
//     or the server destroys gets WM_DESTROY and WM_NCDESTROY.
// [X] Pixel formats: the screen's GLX framebuffer configurations, numbered from
//     1; SetPixelFormat recreates the (unmapped) X window on the
//     configuration's visual. GLX contexts, buffer swaps, glXGetProcAddress.
// [X] Fonts: fontconfig match (best sans-serif fallback), FreeType 1-bit glyphs
//     compiled into glBitmap display lists.
// [X] Keyboard: Windows virtual keys with repeat bits (detectable auto-repeat),
//     WM_SYSKEY* while Alt is held, text through XIM (keysyms without an input
//     method), on-the-spot preedit as IME composition where the method offers it.
//     TranslateMessage of a key message without such text (one the program
//     posted) types what Windows gives it: Enter, Backspace, Tab, Escape, space
//     and the keypad fixed, Ctrl's control characters, other keys their keysym
//     at the Shift level (Caps Lock inverting case) of the X key of the lParam's
//     scan code, else the first X key of that virtual key, else a US layout.
//     Group 0 only (no AltGr level). A posted key with the very virtual key and
//     lParam of a press still queued takes that press's text.
// [X] Mouse: buttons, motion, wheel (+-120 a notch), pointer grab as capture,
//     cursor shapes, HTCAPTION moves through _NET_WM_MOVERESIZE while the button
//     is held, cancelled when the release comes first (without a window manager,
//     or under one that lacks it, the window follows the pointer itself until
//     the release, with no request per motion that waits for the server).
// [X] Focus and foreground: the X input focus, read after focus events and
//     after every reported change of state, whatever a marking says; an
//     activation is asked of the window manager with the last user event's
//     time, and a click into an inactive window also takes the focus at once
//     with the click's time, so that the click activates and acts; the
//     pointer and keyboard state read once after each batch of events, so that
//     queries between events make no round trip. Keys released while out of
//     reach (another client's grab, another window's focus) are released when
//     the keyboard comes back.
// [X] XDND drop target for text/uri-list; XdndFinished at DragFinish.
// [X] Touch and pen through XInput 2.2 where the server has such devices.
// [X] Monitors through XRandR, DPI from Xft.dpi (96 when unset), each read
//     again only after the server says it changed.
// [X] X protocol errors never end the process; the failing call fails.
// [ ] Not provided: the frame of the window manager in GetWindowRect (frames
//     count as zero thickness), session notifications, the desktop window
//     manager library, a lost connection to the server (Xlib ends the process).
#include "platform/core/backend.h"

typedef struct _XDisplay Display;

// The back-end's connection, null when no X server could be reached. Tests use
// it to drive and observe the windows.
Display* x11_backend_display();
// The X window of one of our windows, 0 for none.
unsigned long x11_backend_window(HWND window);
