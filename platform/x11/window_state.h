#pragma once
// What the X server shows of one of our windows, and the show state that
// follows from it. Pure logic: the back-end reads the facts, this decides.
#include <optional>

#include "platform/core/backend.h"

// The ICCCM WM_STATE values (0 also when the property is absent).
enum class icccm_state : unsigned long { withdrawn = 0, normal = 1, iconic = 3 };

// The map state of the X window itself: mapped inside an unmapped parent (a
// window manager's frame) is not viewable.
enum class map_state { unmapped, unviewable, viewable };

struct server_facts {
  map_state map = map_state::unmapped;
  icccm_state wm_state = icccm_state::withdrawn;
  // _NET_WM_STATE, read only where the running window manager supports it:
  // one that does not leaves it to whoever wrote it last.
  bool net_hidden = false;     // _NET_WM_STATE_HIDDEN
  bool net_maximized = false;  // _NET_WM_STATE_MAXIMIZED_VERT and _HORZ
  RECT client{};               // the client area on the root
  RECT frame{};                // the root's child that holds the window (itself unframed), its border included
};

// What the layer knows of the window beside the server: the state the core
// has now, and a maximize no marking shows (made by the layer itself without a
// window manager, or the answer of one that maximizes without marking it).
struct layer_made {
  backend_show_state held = backend_show_state::hidden;
  bool maximized = false;  // maximized to `maximized_client`
  RECT maximized_client{};
  // A window manager's state between two has lasted past its rest: the map
  // state decides.
  bool stale_marking = false;
};

// The show state the facts say, or none while the window is between states (a
// window manager part way through a change): the core keeps what it has then.
std::optional<backend_show_state> derive_show_state(const server_facts& facts, bool managed, const layer_made& layer);

inline bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool same_size(const RECT& a, const RECT& b) {
  return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}
