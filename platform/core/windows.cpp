// Window classes and windows: creation, destruction, showing, positioning.
#include <algorithm>
#include <vector>

#include "platform/core/core_state.h"

namespace {

// The rectangle core_show_window gives a minimized window: its origin at these coordinates and its
// size iconic_width by iconic_height. The rectangle to restore to stays in normal_rect.
constexpr LONG iconic_x = -32000;
constexpr LONG iconic_y = -32000;
constexpr LONG iconic_width = 160;
constexpr LONG iconic_height = 28;

// Coordinates and sizes stay far inside the range where rectangle arithmetic
// could overflow.
constexpr int coordinate_limit = 1 << 28;
// Clamps to plus or minus 2^28 (268435456). A clamped x plus a clamped width then stays below 2^29
// and fits in a LONG. For example, x = INT_MAX becomes 268435456.
int limit_coordinate(int value) { return std::clamp(value, -coordinate_limit, coordinate_limit); }
// Negative sizes become 0, so a rectangle built as {x, y, x + cx, y + cy} never has right below
// left.
int limit_size(int value) { return std::clamp(value, 0, coordinate_limit); }
// Callers do the sum in long long, so an offset added to an extreme LONG saturates at INT32_MIN or
// INT32_MAX instead of wrapping. For example, 2147483647 + 10 stays 2147483647.
LONG limit_long(long long value) {
  return static_cast<LONG>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// A window with neither WS_POPUP nor WS_CHILD is overlapped. CreateWindowExW gives such a window a
// caption and the back-end's default placement, and holds back its first WM_SIZE and WM_MOVE until
// it is shown.
bool is_overlapped(DWORD style) { return (style & (WS_POPUP | WS_CHILD)) == 0; }
// A window that passes this test gets WM_GETMINMAXINFO at creation, and its tracking limits go to
// the back-end.
bool has_minmax(DWORD style) { return (style & WS_THICKFRAME) || is_overlapped(style); }

LONG width_of(const RECT& r) { return r.right - r.left; }
LONG height_of(const RECT& r) { return r.bottom - r.top; }

// Moves each edge in by its inset. A window smaller than its frame gets an empty client area
// instead of a negative one. For example, window {0,0,10,10} with insets {8,31,8,8} gives right 2,
// raised to 8, and bottom 2, raised to 31, so the result is {8,31,8,31}.
RECT client_from_window(const RECT& window, const RECT& insets) {
  RECT client{window.left + insets.left, window.top + insets.top, window.right - insets.right,
              window.bottom - insets.bottom};
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

// Visibility is checked first, so a hidden window reports hidden even while minimized or
// maximized, in the same order platform_window_view_of uses.
backend_show_state show_state_of(const core_window& w) {
  if (!w.visible) return backend_show_state::hidden;
  if (w.minimized) return backend_show_state::minimized;
  if (w.maximized) return backend_show_state::maximized;
  return backend_show_state::normal;
}

// The destroying check keeps a window in the middle of core_destroy_window from being handed
// activation again by next_active.
bool can_be_active(const core_window* w) {
  return w && w->visible && !w->minimized && !w->destroying && !(w->style & WS_CHILD);
}

// The window that becomes active when window gives up activation: its owner when
// that can be active, else the topmost other of ours that can, else none.
HWND next_active(HWND window) {
  // For a top-level window, parent holds the owner. z_order holds only non-child windows, topmost
  // first, so the fallback picks the highest one that qualifies.
  core_window* w = core_find(window);
  core_window* owner = w ? core_find(w->parent) : nullptr;
  if (can_be_active(owner)) return owner->handle;
  for (HWND other : core().z_order)
    if (other != window && can_be_active(core_find(other))) return other;
  return nullptr;
}

// Hides a window (without WM_SHOWWINDOW) and hands its activation or focus on.
void hide_and_deactivate(HWND window, bool from_backend) {
  // Because the flags forbid moving, sizing, reordering and activating, core_set_window_pos
  // changes only visibility. It still sends WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
  core_window* w = core_find(window);
  if (w && w->visible) {
    core_pos_change change;
    change.window_rect = w->window_rect;
    change.flags = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    change.from_backend = from_backend;
    core_set_window_pos(window, change, false);
  }
  core_state& s = core();
  if (s.active == window) {
    // The window that takes over is ours to name, also when the window system
    // hid this one: it would not pick it.
    const HWND next = next_active(window);
    // When a successor exists, from_backend is false, so the back-end learns of the new active
    // window. Only a change to no active window that the back-end itself caused is kept from it.
    core_set_active(next, from_backend && !next);
  } else if (s.focus == window) {
    core_set_focus(nullptr);
  }
}

// need_size is cleared before sending. A WM_SIZE or WM_MOVE handler that shows the window again
// therefore does not get a second pair.
void send_first_size(HWND window) {
  core_window* w = core_find(window);
  if (!w || !w->need_size) return;
  w->need_size = false;
  WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  RECT c = w->client_rect;
  // MAKELPARAM keeps 16 bits of each value. A 1920 by 1080 client packs as (1080 << 16) | 1920.
  core_send(window, WM_SIZE, kind, MAKELPARAM(width_of(c), height_of(c)));
  // client_rect is kept in screen coordinates, so WM_MOVE here carries the client area's top-left
  // on the screen.
  core_send(window, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
}

}  // namespace

// The insets depend only on the two style words, so windows of the same styles always share them.
RECT core_frame_insets(const core_window& w) { return backend().frame_insets(w.style, w.ex_style); }

// The work area comes from the window's monitor, or from native 0 when w is null. Worked example:
// work {0,0,1920,1040} and insets {8,31,8,8} give ptMaxPosition {-8,-8}, ptMaxSize {1936,1056} and
// ptMaxTrackSize {1936,1079}.
MINMAXINFO core_min_max_info(const core_window* w) {
  RECT work = backend().work_area(w ? w->native : 0);
  RECT in = w ? core_frame_insets(*w) : RECT{};
  MINMAXINFO mmi{};
  mmi.ptMaxPosition = {work.left - in.left, work.top - in.bottom};
  mmi.ptMaxSize = {width_of(work) + in.left + in.right, height_of(work) + 2 * in.bottom};
  mmi.ptMaxTrackSize = {width_of(work) + in.left + in.right, height_of(work) + in.top + in.bottom};
  // Other windows keep a minimum tracking size of 0 by 0 from the value-initialised MINMAXINFO.
  if (w && (w->style & (WS_CAPTION | WS_THICKFRAME))) mmi.ptMinTrackSize = {136, 39};
  return mmi;
}

// Subtracts the frame from the tracking sizes. Both results are at least 0, and the maximum is
// never below the minimum. Worked example: insets {8,31,8,8}, min track 136x39 and max track
// 1936x1079 give min client 120x0 and max client 1920x1040.
void core_client_track_sizes(const core_window& w, const MINMAXINFO& mmi, SIZE& min_client, SIZE& max_client) {
  RECT in = core_frame_insets(w);
  min_client = {std::max<LONG>(0, mmi.ptMinTrackSize.x - in.left - in.right),
                std::max<LONG>(0, mmi.ptMinTrackSize.y - in.top - in.bottom)};
  max_client = {std::max<LONG>(min_client.cx, mmi.ptMaxTrackSize.x - in.left - in.right),
                std::max<LONG>(min_client.cy, mmi.ptMaxTrackSize.y - in.top - in.bottom)};
}

void core_set_window_pos(HWND window, core_pos_change change, bool activate_between) {
  core_window* w = core_find(window);
  if (!w) return;
  WINDOWPOS wp{window, nullptr, change.window_rect.left, change.window_rect.top, width_of(change.window_rect),
               height_of(change.window_rect), change.flags};
  // A change of state always counts as a frame change, which forces WM_NCCALCSIZE even when the
  // size stays the same.
  if (change.state_changed) wp.flags |= SWP_STATECHANGED | SWP_FRAMECHANGED;
  // The handler may rewrite wp through the pointer. Everything below reads wp, not
  // change.window_rect.
  if (!(wp.flags & SWP_NOSENDCHANGING)) core_send(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // A handler may destroy the window, which frees its core_window. Each send in this function is
  // therefore followed by a fresh lookup before w is used.
  if (!(w = core_find(window))) return;

  // What the (possibly changed) request leaves the same counts as not asked for.
  RECT old_window = w->window_rect;
  RECT old_client = w->client_rect;
  // Example: old window {0,0,100,50} and a request with x 0, y 0, cx 100, cy 50 gains both
  // SWP_NOMOVE and SWP_NOSIZE.
  if (wp.x == old_window.left && wp.y == old_window.top) wp.flags |= SWP_NOMOVE;
  if (wp.cx == width_of(old_window) && wp.cy == height_of(old_window)) wp.flags |= SWP_NOSIZE;
  RECT new_window = old_window;
  if (!(wp.flags & SWP_NOMOVE)) {
    new_window.left = wp.x;
    new_window.top = wp.y;
  }
  // With SWP_NOSIZE the old size is kept at the new origin. Moving {0,0,100,50} to x 10 gives
  // {10,0,110,50}.
  new_window.right = new_window.left + ((wp.flags & SWP_NOSIZE) ? width_of(old_window) : wp.cx);
  new_window.bottom = new_window.top + ((wp.flags & SWP_NOSIZE) ? height_of(old_window) : wp.cy);
  // True only when the visibility actually flips.
  bool shown = (wp.flags & SWP_SHOWWINDOW) && !w->visible;
  bool hidden = (wp.flags & SWP_HIDEWINDOW) && w->visible;
  // Showing a visible window or hiding a hidden one is no change.
  if (!shown) wp.flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
  if (!hidden) wp.flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
  // When activate_between is set and a visible window is not yet active, activation alone counts
  // as a change. An unmoved window still goes through activation and WM_WINDOWPOSCHANGED.
  bool changes = !(wp.flags & SWP_NOMOVE) || !(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED) || shown ||
                 hidden || (activate_between && w->visible && core().active != window);
  // Returning here also skips WM_NCCALCSIZE and every back-end call.
  if (!changes) return;  // nothing to do: no WM_WINDOWPOSCHANGED
  // This reference is to the live list. The activation below may move this window to the front,
  // and the check at the end reads the result.
  const std::vector<HWND>& z_order = core().z_order;
  bool was_on_top = !z_order.empty() && z_order.front() == window;

  RECT new_client;
  // What the WM_NCCALCSIZE handler leaves in rgrc[0] becomes the new client rectangle. It starts
  // as the proposed window rectangle, with the old window and old client rectangles beside it.
  if (!(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = new_window;
    params.rgrc[1] = old_window;
    params.rgrc[2] = old_client;
    params.lppos = &wp;
    core_send(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if (!(w = core_find(window))) return;
    new_client = params.rgrc[0];
  } else {
    // A pure move shifts the client area by the same amount. A window moved from left 0 to left 50
    // takes a client {8,31,92,42} to {58,31,142,42}.
    LONG dx = new_window.left - old_window.left;
    LONG dy = new_window.top - old_window.top;
    new_client = {old_client.left + dx, old_client.top + dy, old_client.right + dx, old_client.bottom + dy};
  }
  // The rectangles are stored before the back-end is told and before the later messages, so their
  // handlers already see the new place.
  w->window_rect = new_window;
  w->client_rect = new_client;
  // SWP_NOCLIENTMOVE and SWP_NOCLIENTSIZE are defined in core_state.h and reported in
  // WM_WINDOWPOSCHANGED, from the client area actually reached.
  if (new_client.left == old_client.left && new_client.top == old_client.top) wp.flags |= SWP_NOCLIENTMOVE;
  if (width_of(new_client) == width_of(old_client) && height_of(new_client) == height_of(old_client))
    wp.flags |= SWP_NOCLIENTSIZE;

  if (shown) w->visible = true;
  if (hidden) w->visible = false;
  // Changes that came from the back-end are not sent back to it. A change of state passes only the
  // show state. A minimized window, or any change of state, sends no client rectangle.
  if (!change.from_backend) {
    if (shown || hidden || change.state_changed) backend().set_show_state(w->native, show_state_of(*w));
    if (!change.state_changed && !w->minimized && !core_same_rect(new_client, old_client))
      backend().set_client_rect(w->native, new_client);
  }
  // Activation falls between placing the window and WM_WINDOWPOSCHANGED, the order the header
  // gives for a shown window.
  if (activate_between && w->visible) core_set_active(window, change.from_backend);
  if (!(w = core_find(window))) return;

  // The frame is redrawn and newly exposed client area erased now; the client is
  // painted by WM_PAINT later.
  if (w->visible && !w->minimized && !(wp.flags & SWP_NOREDRAW)) {
    // Only growth in width or height exposes new client area. A shrink redraws the frame only,
    // through the size-change test below.
    bool grew = width_of(new_client) > width_of(old_client) || height_of(new_client) > height_of(old_client);
    bool exposed = shown || grew;
    // A wParam of 1 asks for the whole frame to be redrawn.
    if (exposed || !(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED)) core_send(window, WM_NCPAINT, 1, 0);
    if (exposed && (w = core_find(window))) {
      // need_paint makes a later UpdateWindow send WM_PAINT.
      w->need_paint = true;
      // A zero result means the procedure did not erase, so need_erase records that the background
      // is still due.
      LRESULT erased = core_send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(core_paint_dc(window)), 0);
      if ((w = core_find(window))) w->need_erase = erased == 0;
    }
    if (!core_find(window)) return;
  }
  // Only activation reorders windows (to the top); a place kept counts as not asked for.
  if (was_on_top || z_order.empty() || z_order.front() != window) wp.flags |= SWP_NOZORDER;
  // Sent last. Per core_state.h, its default handling is what sends WM_MOVE and WM_SIZE.
  core_send(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

// Returns the visibility before the call, as ShowWindow does. While a request to the back-end is
// pending, it returns the visibility that was asked for instead.
BOOL core_show_window(HWND window, int command, bool from_backend, const RECT* target, bool queried_open) {
  core_window* w = core_find(window);
  if (!w) return FALSE;
  core_state& s = core();
  bool was_visible = w->visible;
  bool was_minimized = w->minimized;
  UINT show_flag = was_visible ? 0 : SWP_SHOWWINDOW;
  core_pos_change change;
  change.from_backend = from_backend;
  // Calls in a row start from the change last asked of a window system that
  // carries changes out itself, as each call on Windows finds the one before
  // it made.
  const std::optional<backend_state_request> asked =
      from_backend ? std::nullopt : backend().asked_show_state(w->native);
  // Example: SW_MINIMIZE and then SW_RESTORE before the back-end reports back. The second call
  // sees minimized from the pending request, not from w->minimized.
  const bool shown = asked ? asked->state != backend_show_state::hidden : was_visible;
  const bool minimized = asked ? asked->state == backend_show_state::minimized : w->minimized;
  const bool maximized = asked ? asked->state == backend_show_state::maximized : w->maximized;
  const bool restores_maximized = asked ? minimized && asked->restores_maximized : w->restore_to_maximized;

  // Hiding needs no change of state. It needs only WM_SHOWWINDOW and the hide itself.
  if (command == SW_HIDE) {
    if (!was_visible) {
      // A show asked and not yet carried out is called off.
      if (shown) backend().set_show_state(w->native, backend_show_state::hidden);
      return shown ? TRUE : FALSE;
    }
    // WM_SHOWWINDOW FALSE goes out while the window is still visible and before activation moves
    // on.
    core_send(window, WM_SHOWWINDOW, FALSE, 0);
    hide_and_deactivate(window, from_backend);
    return TRUE;
  }

  bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
  bool maximize = command == SW_MAXIMIZE;
  // Restoring needs a state to leave. SW_SHOWNORMAL on a normal window falls through to a plain
  // show or activation.
  bool restore = (command == SW_SHOWNORMAL || command == SW_RESTORE || command == SW_SHOWNOACTIVATE ||
                  command == SW_SHOWDEFAULT) &&
                 (minimized || maximized);
  // What the window system changes it reports without activating: that comes
  // as a change of the foreground of its own.
  bool activate = !minimize && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && !from_backend;
  // A zero answer clears both restore and maximize. The window stays minimized and is at most
  // shown.
  if ((restore || maximize) && minimized && !queried_open) {
    // A minimized window may refuse to be opened again.
    LRESULT open = core_send(window, WM_QUERYOPEN, 0, 0);
    if (!(w = core_find(window))) return FALSE;
    if (!open) restore = maximize = false;
  }
  // Only SW_RESTORE honours restores_maximized. SW_SHOWNORMAL on the same window goes to the
  // normal rectangle.
  if (restore && command == SW_RESTORE && minimized && restores_maximized) {
    maximize = true;
    restore = false;
  }
  // Minimizing a minimized window or maximizing a maximized one is no change of state. Maximizing
  // a minimized window is one.
  bool state_change = (minimize && !minimized) || (maximize && (!maximized || minimized)) || restore;
  // A window system that carries the change out itself reports it when it
  // shows it (or never, when it refuses); so too for a hidden window shown
  // minimized or maximized, whose state is the window system's to give.
  if (!from_backend && (state_change || (!shown && (minimized || maximized)))) {
    backend_state_request request;
    // An explicit command decides first. Otherwise a hidden window shown while minimized or
    // maximized asks for that state again.
    request.state = minimize   ? backend_show_state::minimized
                    : maximize ? backend_show_state::maximized
                    : restore  ? backend_show_state::normal
                    : minimized ? backend_show_state::minimized
                    : maximized ? backend_show_state::maximized
                                : backend_show_state::normal;
    request.activate = activate;
    // Example: minimizing a maximized window sets the flag. Minimizing a window that is minimized
    // already keeps the flag it had.
    request.restores_maximized = request.state == backend_show_state::minimized &&
                                 (minimize ? maximized || (minimized && restores_maximized) : restores_maximized);
    // A hidden window asked to be normal is not handed over; the plain show below covers it. When
    // the back-end accepts a request, the change arrives later through
    // platform_window_state_changed, so this call ends here.
    if ((shown || request.state != backend_show_state::normal) && backend().request_show_state(w->native, request))
      return shown ? TRUE : FALSE;
    if (!(w = core_find(window))) return FALSE;
  } else if (asked) {
    // Nothing to change beyond what was asked already.
    if (activate && s.active != window && !minimized && w->visible) core_set_active(window, from_backend);
    return shown ? TRUE : FALSE;
  }
  // A change of state shows the window without WM_SHOWWINDOW, and so does SW_MAXIMIZE.
  if (!was_visible && !state_change && !maximize) {
    core_send(window, WM_SHOWWINDOW, TRUE, 0);
    if (!(w = core_find(window))) return FALSE;
  }
  // A window being minimized gives up the focus first.
  core_window* focus = core_find(s.focus);
  // Only focus on the window itself or on a direct child is dropped. Focus deeper in the tree
  // stays.
  if (minimize && !w->minimized && focus && (s.focus == window || focus->parent == window)) {
    core_set_focus(nullptr);
    if (!(w = core_find(window))) return FALSE;
  }

  if (minimize && !w->minimized) {
    // normal_rect is saved only from the normal state, so a window minimized while maximized keeps
    // the rectangle it had before maximizing.
    w->restore_to_maximized = w->maximized;
    if (!w->maximized) w->normal_rect = w->window_rect;
    w->minimized = true;
    w->maximized = false;
    change.window_rect = {iconic_x, iconic_y, iconic_x + iconic_width, iconic_y + iconic_height};
    // SWP_SHOWWINDOW also for a visible window: WM_WINDOWPOSCHANGED drops it then.
    change.flags = SWP_NOACTIVATE | SWP_SHOWWINDOW;
    change.state_changed = true;
  } else if (maximize && (!w->maximized || w->minimized)) {
    // The procedure may adjust the defaults. A target from the back-end still overrides them for
    // the rectangle, though not for the state kept.
    MINMAXINFO mmi = core_min_max_info(w);
    core_send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!(w = core_find(window))) return FALSE;
    if (!w->minimized && !w->maximized) w->normal_rect = w->window_rect;
    w->minimized = false;
    w->maximized = true;
    // Example: ptMaxPosition {-8,-8} and ptMaxSize {1936,1056} give {-8,-8,1928,1048}.
    change.window_rect = target ? *target
                                : RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                                       mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
    // show_flag shows a hidden window in the same change, since no WM_SHOWWINDOW was sent.
    change.flags = show_flag;
    change.state_changed = true;
  } else if (restore) {
    w->minimized = false;
    w->maximized = false;
    // A target from the back-end replaces the saved normal rectangle before it is used.
    if (target) w->normal_rect = *target;
    change.window_rect = w->normal_rect;
    change.flags = show_flag;
    change.state_changed = true;
  } else if (!was_visible) {
    change.window_rect = w->window_rect;
    change.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW;
  } else {
    // A visible window with no change of state only takes activation when asked to.
    if (activate && s.active != window && !w->minimized) core_set_active(window, from_backend);
    return TRUE;
  }
  // An activated window is asked to the top. Entering or leaving the iconic size
  // leaves no client area worth copying.
  if (!activate || w->minimized) change.flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  // SWP_NOCOPYBITS is added only when the minimized state flips.
  if (w->minimized != was_minimized) change.flags |= SWP_NOCOPYBITS;
  // activate_between is set only when activating a window that is not minimized, so
  // core_set_window_pos activates it before WM_WINDOWPOSCHANGED.
  core_set_window_pos(window, change, activate && !w->minimized);
  // An overlapped window created hidden gets its first WM_SIZE and WM_MOVE here, reporting the
  // state just set.
  send_first_size(window);
  // SW_SHOWMINNOACTIVE leaves the minimized window active. The other minimize commands pass
  // activation on.
  if (minimize && command != SW_SHOWMINNOACTIVE && s.active == window) core_set_active(next_active(window), from_backend);
  if (minimize && s.focus == window) core_set_focus(nullptr);
  return was_visible ? TRUE : FALSE;
}

// The order is: mark the window destroying, so a nested call returns FALSE; hide it; destroy its
// owned and child windows; release capture; send WM_DESTROY and WM_NCDESTROY; then free its device
// contexts, queue entries and native window.
BOOL core_destroy_window(HWND window, bool native_gone) {
  core_window* w = core_find(window);
  if (!w || w->destroying) return FALSE;
  core_state& s = core();
  w->destroying = true;
  // A native window that is gone already is not asked to change while the messages
  // are sent; the back-end still frees what it kept for it at the end.
  const native_handle gone_native = native_gone ? w->native : 0;
  if (native_gone) w->native = 0;
  hide_and_deactivate(window, false);

  // The handles are collected first, because each DestroyWindow erases from s.windows and would
  // invalidate a running iterator.
  std::vector<HWND> owned;
  for (const auto& entry : s.windows)
    if (entry.second->parent == window) owned.push_back(entry.first);
  for (HWND child : owned) DestroyWindow(child);

  if (s.capture == window) {
    s.capture = nullptr;
    // The back-end's capture is released before WM_CAPTURECHANGED, so the handler already finds no
    // capture.
    backend().set_capture(0);
    core_send(window, WM_CAPTURECHANGED, 0, 0);
  }
  core_send(window, WM_DESTROY, 0, 0);
  core_send(window, WM_NCDESTROY, 0, 0);

  // If the window is no longer in the map, there is nothing left to free.
  if (!(w = core_find(window))) return TRUE;
  // Every device context bound to the window goes, including its own CS_OWNDC context.
  for (auto dc = s.dcs.begin(); dc != s.dcs.end();)
    dc = dc->second.window == window ? s.dcs.erase(dc) : std::next(dc);
  core_purge_queue(window);
  s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), window), s.z_order.end());
  if (s.focus == window) s.focus = nullptr;
  if (s.active == window) s.active = nullptr;
  // When the native window is already gone, the handle saved before zeroing is what the back-end
  // frees.
  native_handle native = native_gone ? gone_native : w->native;
  // The window is erased before the back-end call, so nothing the back-end reports during teardown
  // finds it.
  s.windows.erase(window);
  backend().destroy_window(native);
  return TRUE;
}

extern "C" {

// Duplicate names and atom-valued names are refused. Atoms count up by one from 0xC000.
ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (PLATFORM_FAILS("RegisterClassW", platform_arg(wc ? wc->lpszClassName : nullptr),
                     platform_arg_unsigned(wc ? wc->style : 0)))
    return 0;
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) return 0;
  core_state& s = core();
  std::u16string name(wc->lpszClassName);
  if (s.classes.count(name)) return 0;
  core_class& c = s.classes[name];
  c.wc = *wc;
  c.name = name;
  // The copy points at the class's own string. std::map nodes do not move, so the pointer stays
  // valid while the class is registered.
  c.wc.lpszClassName = c.name.c_str();
  c.atom = s.next_atom++;
  return c.atom;
}

HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (PLATFORM_FAILS("CreateWindowExW", platform_arg_unsigned(ex_style), platform_arg(class_name),
                     platform_arg(title), platform_arg_unsigned(style), platform_arg(x), platform_arg(y),
                     platform_arg(width), platform_arg(height), platform_arg(parent), platform_arg(menu),
                     platform_arg(instance), platform_arg(param)))
    return nullptr;
  core_state& s = core();
  const core_class* cls = nullptr;
  // A class is found by atom or by name. Names and atoms are each unique, so at most one entry
  // matches.
  for (const auto& entry : s.classes) {
    bool by_atom = IS_INTRESOURCE(class_name) &&
                   entry.second.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(class_name));
    if (by_atom || (class_name && !IS_INTRESOURCE(class_name) && entry.first == class_name)) cls = &entry.second;
  }
  if (!cls) return nullptr;
  // A parent, when given, must exist, and a child window must have one.
  if (parent && !core_find(parent)) return nullptr;
  if ((style & WS_CHILD) && !parent) return nullptr;

  bool visible = style & WS_VISIBLE;
  // WS_VISIBLE is applied at the end through core_show_window. The minimize and maximize bits are
  // dropped from the stored style.
  DWORD real_style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  bool need_size = false;
  if (is_overlapped(real_style)) {
    real_style |= WS_CAPTION | WS_CLIPSIBLINGS;
    need_size = true;
  } else if (!(real_style & WS_CHILD)) {
    real_style |= WS_CLIPSIBLINGS;
  }
  RECT defaults = backend().default_window_rect();
  // CW_USEDEFAULT in x also decides y, and in width also decides height. Windows that are not
  // overlapped get 0.
  if (x == CW_USEDEFAULT) {
    x = is_overlapped(real_style) ? defaults.left : 0;
    y = is_overlapped(real_style) ? defaults.top : 0;
  }
  if (width == CW_USEDEFAULT) {
    width = is_overlapped(real_style) ? width_of(defaults) : 0;
    height = is_overlapped(real_style) ? height_of(defaults) : 0;
  }
  x = limit_coordinate(x);
  y = limit_coordinate(y);
  width = limit_size(width);
  height = limit_size(height);

  auto owned = std::make_unique<core_window>();
  core_window* w = owned.get();
  HWND handle = core_new_handle<HWND>();
  w->handle = handle;
  w->proc = cls->wc.lpfnWndProc;
  w->class_style = cls->wc.style;
  w->class_cursor = cls->wc.hCursor;
  w->class_brush = cls->wc.hbrBackground;
  w->style = real_style;
  w->ex_style = ex_style;
  w->parent = parent;
  w->need_size = need_size;

  backend_window_desc desc;
  // The window must be in s.windows before WM_GETMINMAXINFO, or core_send would not find it.
  // Example: a width of 50 with min track 136 becomes 136. The std::max keeps the range valid when
  // the maximum track size is below the minimum.
  if (has_minmax(real_style)) {
    MINMAXINFO mmi = core_min_max_info(w);
    s.windows[handle] = std::move(owned);
    core_send(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!(w = core_find(handle))) return nullptr;
    width = std::clamp<int>(width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    height = std::clamp<int>(height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    // The client-area tracking limits go to the back-end with the description.
    core_client_track_sizes(*w, mmi, desc.min_client, desc.max_client);
  } else {
    s.windows[handle] = std::move(owned);
  }
  w->window_rect = {x, y, x + width, y + height};
  w->normal_rect = w->window_rect;
  w->client_rect = client_from_window(w->window_rect, core_frame_insets(*w));

  desc.window = handle;
  desc.style = real_style;
  desc.ex_style = ex_style;
  desc.client = w->client_rect;
  desc.title = title ? std::u16string(title) : std::u16string();
  desc.owner = parent;
  core_window* owner = core_find(parent);
  desc.owner_native = owner ? owner->native : 0;
  // A back-end failure removes the window without sending any message.
  w->native = backend().create_window(desc);
  if (!w->native) {
    s.windows.erase(handle);
    return nullptr;
  }
  // A new top-level window goes to the front of z_order.
  if (!(real_style & WS_CHILD)) s.z_order.insert(s.z_order.begin(), handle);

  // cs carries the style as passed, with WS_VISIBLE, and the position and size after defaults and
  // clamping but before the min/max clamp.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), title,
                   class_name, ex_style};
  // A zero answer to WM_NCCREATE refuses creation. Only WM_NCDESTROY follows, not WM_DESTROY, and
  // the window is unlinked and freed.
  if (!core_send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    core_send(handle, WM_NCDESTROY, 0, 0);
    s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), handle), s.z_order.end());
    if ((w = core_find(handle))) {
      backend().destroy_window(w->native);
      s.windows.erase(handle);
    }
    return nullptr;
  }
  if (!(w = core_find(handle))) return nullptr;
  RECT calc = w->window_rect;
  // With FALSE, the handler turns the window rectangle in calc into the client rectangle. The
  // back-end is told only when the result differs.
  core_send(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  if (!(w = core_find(handle))) return nullptr;
  if (!core_same_rect(calc, w->client_rect)) {
    w->client_rect = calc;
    backend().set_client_rect(w->native, calc);
  }
  // A -1 answer goes through DestroyWindow, so WM_DESTROY and WM_NCDESTROY are both sent.
  if (core_send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!(w = core_find(handle))) return nullptr;
  // Windows that are not overlapped get WM_SIZE and WM_MOVE right away. Overlapped ones keep
  // need_size until they are first shown.
  if (!w->need_size) {
    w->need_size = true;
    send_first_size(handle);
  }
  if (visible) core_show_window(handle, SW_SHOW, false);
  // A handler during showing may have destroyed the window, so null is returned then.
  return core_find(handle) ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND window) {
  if (PLATFORM_FAILS("DestroyWindow", platform_arg(window))) return FALSE;
  if (!core_find_or_fail(window)) return FALSE;
  return core_destroy_window(window, false);
}

BOOL WINAPI ShowWindow(HWND window, int command) {
  if (PLATFORM_FAILS("ShowWindow", platform_arg(window), platform_arg(command))) return FALSE;
  if (!core_find_or_fail(window)) return FALSE;
  return core_show_window(window, command, false);
}

BOOL WINAPI UpdateWindow(HWND window) {
  if (PLATFORM_FAILS("UpdateWindow", platform_arg(window))) return FALSE;
  core_window* w = core_find_or_fail(window);
  if (!w) return FALSE;
  // WM_PAINT is sent directly, and only when a show or growth left need_paint set.
  if (w->visible && !w->minimized && w->need_paint) core_send(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  if (PLATFORM_FAILS("SetWindowPos", platform_arg(window), platform_arg(insert_after), platform_arg(x),
                     platform_arg(y), platform_arg(cx), platform_arg(cy), platform_arg_unsigned(flags)))
    return FALSE;
  core_window* w = core_find_or_fail(window);
  if (!w) return FALSE;
  core_state& s = core();
  RECT old = w->window_rect;
  x = limit_coordinate(x);
  y = limit_coordinate(y);
  cx = limit_size(cx);
  cy = limit_size(cy);
  core_pos_change change;
  change.window_rect = {x, y, x + cx, y + cy};
  // With SWP_NOMOVE the old origin is kept. With SWP_NOSIZE, core_set_window_pos itself keeps the
  // old size and ignores cx and cy.
  if (flags & SWP_NOMOVE) change.window_rect = {old.left, old.top, old.left + cx, old.top + cy};
  // Only the listed flags pass, so the internal SWP_NOCLIENT* and SWP_STATECHANGED bits cannot
  // come in from the caller. insert_after is not used.
  change.flags = flags & (SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                          SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_NOCOPYBITS | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
  // Child windows are never activated this way.
  bool activate = !(flags & SWP_NOACTIVATE) && s.active != window && !(w->style & WS_CHILD);
  core_set_window_pos(window, change, activate);
  w = core_find(window);
  // core_set_window_pos hides without handing activation on, so a window hidden by SWP_HIDEWINDOW
  // passes it on here.
  if (w && !w->visible && s.active == window) core_set_active(next_active(window), false);
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  if (PLATFORM_FAILS("GetWindowRect", platform_arg(window))) return FALSE;
  core_window* w = core_find_or_fail(window);
  if (!w || !rect) return FALSE;
  *rect = w->window_rect;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  if (PLATFORM_FAILS("GetClientRect", platform_arg(window))) return FALSE;
  core_window* w = core_find_or_fail(window);
  if (!w || !rect) return FALSE;
  *rect = {0, 0, width_of(w->client_rect), height_of(w->client_rect)};
  return TRUE;
}

BOOL WINAPI IsWindow(HWND window) { return core_find(window) ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND window) {
  // The walk goes up only through WS_CHILD links, so an owner's visibility does not affect a
  // top-level window.
  for (core_window* w = core_find(window); w; w = (w->style & WS_CHILD) ? core_find(w->parent) : nullptr)
    if (!w->visible) return FALSE;
  return core_find(window) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND window) {
  if (PLATFORM_FAILS("IsZoomed", platform_arg(window))) return FALSE;
  core_window* w = core_find(window);
  return w && w->maximized ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND window) {
  core_window* w = core_find(window);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (PLATFORM_FAILS("AdjustWindowRectEx", platform_arg(rect ? rect->left : 0), platform_arg(rect ? rect->top : 0),
                     platform_arg(rect ? rect->right : 0), platform_arg(rect ? rect->bottom : 0),
                     platform_arg_unsigned(style), platform_arg(menu), platform_arg_unsigned(ex_style)))
    return FALSE;
  if (!rect) return FALSE;
  RECT in = backend().frame_insets(style, ex_style);
  rect->left = limit_long(static_cast<long long>(rect->left) - in.left);
  // A menu adds 20 more pixels above the client area.
  rect->top = limit_long(static_cast<long long>(rect->top) - in.top - (menu ? 20 : 0));
  rect->right = limit_long(static_cast<long long>(rect->right) + in.right);
  rect->bottom = limit_long(static_cast<long long>(rect->bottom) + in.bottom);
  return TRUE;
}

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  if (PLATFORM_FAILS("SetWindowTextW", platform_arg(window), platform_arg(text))) return FALSE;
  if (!core_find(window)) return FALSE;
  // The result is whatever the procedure returns for WM_SETTEXT.
  return static_cast<BOOL>(core_send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  if (PLATFORM_FAILS("ScreenToClient", platform_arg(window), platform_arg(point ? point->x : 0),
                     platform_arg(point ? point->y : 0)))
    return FALSE;
  core_window* w = core_find_or_fail(window);
  if (!w || !point) return FALSE;
  // The point is offset by the client origin in screen coordinates, saturating instead of
  // overflowing.
  point->x = limit_long(static_cast<long long>(point->x) - w->client_rect.left);
  point->y = limit_long(static_cast<long long>(point->y) - w->client_rect.top);
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  if (PLATFORM_FAILS("ClientToScreen", platform_arg(window))) return FALSE;
  core_window* w = core_find_or_fail(window);
  if (!w || !point) return FALSE;
  // This is the inverse of ScreenToClient, with the same saturation.
  point->x = limit_long(static_cast<long long>(point->x) + w->client_rect.left);
  point->y = limit_long(static_cast<long long>(point->y) + w->client_rect.top);
  return TRUE;
}

}  // extern "C"
