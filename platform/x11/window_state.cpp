#include "platform/x11/window_state.h"

namespace {

bool marked_iconic(const server_facts& facts) {
  // A window manager's _NET_WM_STATE_HIDDEN counts while it manages the
  // window; one it leaves on a window it let go of does not.
  return facts.wm_state == icccm_state::iconic || (facts.net_hidden && facts.wm_state == icccm_state::normal);
}

// Left where the layer knows it maximized, it is still maximized; moved or
// resized by anyone else, it is a normal window of that geometry.
bool known_maximized(const server_facts& facts, const layer_made& layer) {
  return layer.maximized && same_rect(facts.client, layer.maximized_client);
}

}  // namespace

std::optional<backend_show_state> derive_show_state(const server_facts& facts, bool managed, const layer_made& layer) {
  if (facts.map == map_state::viewable) {
    // An iconic client is unmapped (ICCCM): viewable and marked iconic is a
    // window manager part way through a change (or restarting), unless it
    // lasts; the core keeps what it has meanwhile. Any client may write such
    // a marking, so nothing else goes by it.
    if (managed && marked_iconic(facts) && !layer.stale_marking) return std::nullopt;
    return (managed && facts.net_maximized) || known_maximized(facts, layer) ? backend_show_state::maximized
                                                                             : backend_show_state::normal;
  }
  if (!managed) {
    // Out of sight: minimized when the layer minimized it, else hidden by
    // another client (or inside a window that is out of sight).
    return layer.held == backend_show_state::minimized ? backend_show_state::minimized : backend_show_state::hidden;
  }
  // Iconic by WM_STATE, as ICCCM has it. _NET_WM_STATE_HIDDEN beside a
  // normal WM_STATE is a window manager part way through, or anyone's
  // marking: it lasts past the rest only as the latter.
  if (facts.wm_state == icccm_state::iconic) return backend_show_state::minimized;
  if (marked_iconic(facts) && !layer.stale_marking) return std::nullopt;
  // Unmapped and let go by the window manager: hidden. Anything else (mapped
  // in a frame not yet shown, unmapped with its state still normal) is a
  // window manager part way through.
  if (facts.map == map_state::unmapped && (facts.wm_state == icccm_state::withdrawn || layer.stale_marking))
    return backend_show_state::hidden;
  return std::nullopt;
}
