/*
 * Checks derive_show_state, which turns a window's server facts into a show state, or into no
 * state while the window is between states. Those facts are its map state, WM_STATE, its hidden
 * and maximized markings and its client area, weighed with whether a window manager runs and what
 * the layer itself last did. The first table covers a window manager with nothing maximized by the
 * layer. The second covers a window manager where a lasting contradiction or the layer's own
 * maximize decides. The third covers no window manager, where only the map state and the layer's
 * record count.
 */
#include "platform/x11/window_state.h"

#include <gtest/gtest.h>

namespace {

using state = backend_show_state;
constexpr RECT normal_area{100, 100, 500, 400};
constexpr RECT work_area{0, 0, 1280, 1024};

// Arguments follow server_facts' member order; the defaults are WM_STATE normal, nothing marked
// and the client at normal_area.
server_facts facts(map_state map, icccm_state wm_state = icccm_state::normal, bool hidden = false,
                   bool maximized = false, RECT client = normal_area) {
  return server_facts{map, wm_state, hidden, maximized, client};
}

// Prints "between states" for no state, so a failure reads by name on both sides.
std::string name(std::optional<state> s) {
  if (!s) return "between states";
  switch (*s) {
    case state::hidden: return "hidden";
    case state::normal: return "normal";
    case state::minimized: return "minimized";
    case state::maximized: return "maximized";
  }
  return "?";
}

}  // namespace

TEST(window_state, under_a_window_manager_the_properties_and_the_map_state_decide) {
  // The layer made nothing, so the server's markings decide.
  const layer_made layer{state::normal, false, {}};
  // A window that is viewable but iconic, or viewable but marked hidden, is taken as part way
  // through a window manager's change. Unmapped and withdrawn is hidden however it is marked;
  // unviewable and iconic is still minimized.
  const struct {
    server_facts facts;
    std::optional<state> expected;
    const char* what;
  } cases[] = {
      {facts(map_state::viewable), state::normal, "viewable"},
      {facts(map_state::viewable, icccm_state::normal, false, true), state::maximized, "viewable, maximized"},
      {facts(map_state::viewable, icccm_state::iconic), std::nullopt,
       "viewable but iconic: between the window manager's property and its unmap"},
      {facts(map_state::viewable, icccm_state::normal, true), std::nullopt, "viewable but _NET_WM_STATE_HIDDEN"},
      {facts(map_state::unmapped, icccm_state::iconic), state::minimized, "iconified"},
      {facts(map_state::unviewable, icccm_state::iconic), state::minimized,
       "mapped inside an unmapped frame, iconic (a restarted window manager)"},
      {facts(map_state::unmapped, icccm_state::normal, true), std::nullopt,
       "unmapped, _NET_WM_STATE_HIDDEN but WM_STATE still normal: part way, or anyone's marking"},
      {facts(map_state::unmapped, icccm_state::withdrawn, true), state::hidden,
       "let go with a stale _NET_WM_STATE_HIDDEN"},
      {facts(map_state::unmapped, icccm_state::withdrawn), state::hidden, "unmapped and let go"},
      {facts(map_state::unmapped, icccm_state::normal), std::nullopt, "unmapped, not yet let go"},
      {facts(map_state::unviewable, icccm_state::withdrawn), std::nullopt, "in a frame not yet shown"},
  };
  // Each case runs with a window manager present.
  for (const auto& c : cases)
    EXPECT_EQ(name(derive_show_state(c.facts, true, layer)), name(c.expected)) << c.what;
}

// Here layer_made's fourth member is set in the cases described as past the window manager's rest.
// There the map state wins over a contradicting mark: viewable gives normal or maximized, and
// unmapped gives hidden. An unviewable, withdrawn window stays between states.
TEST(window_state, under_a_window_manager_a_lasting_state_between_and_a_maximize_no_marking_shows) {
  const struct {
    server_facts facts;
    layer_made layer;
    std::optional<state> expected;
    // In the last three cases the layer maximized to work_area. Unmarked at work_area it reads as
    // maximized, back at normal_area as normal, and unmapped and iconic as minimized.
    const char* what;
  } cases[] = {
      {facts(map_state::viewable, icccm_state::iconic), {state::minimized, false, {}, true}, state::normal,
       "shown, marked iconic past the window manager's rest"},
      {facts(map_state::viewable, icccm_state::normal, true, true), {state::minimized, false, {}, true},
       state::maximized, "shown maximized, marked hidden past the window manager's rest"},
      {facts(map_state::unmapped, icccm_state::normal), {state::normal, false, {}, true}, state::hidden,
       "unmapped, still marked normal past the window manager's rest"},
      {facts(map_state::unmapped, icccm_state::normal, true), {state::normal, false, {}, true}, state::hidden,
       "unmapped, _NET_WM_STATE_HIDDEN beside a normal WM_STATE past the window manager's rest"},
      {facts(map_state::unviewable, icccm_state::withdrawn), {state::normal, false, {}, true}, std::nullopt,
       "in a frame not yet shown: no marking to go by"},
      {facts(map_state::viewable, icccm_state::normal, false, false, work_area), {state::normal, true, work_area},
       state::maximized, "where the layer's request maximized it, unmarked"},
      {facts(map_state::viewable, icccm_state::normal, false, false, normal_area), {state::maximized, true, work_area},
       state::normal, "moved or resized by the window manager after that maximize"},
      {facts(map_state::unmapped, icccm_state::iconic, false, false, work_area), {state::maximized, true, work_area},
       state::minimized, "iconified after that maximize"},
  };
  // Still under a window manager; each case passes its own layer record.
  for (const auto& c : cases)
    EXPECT_EQ(name(derive_show_state(c.facts, true, c.layer)), name(c.expected)) << c.what;
}

// Without a window manager, WM_STATE and the markings are ignored. A viewable window is maximized
// only when the layer's record says it maximized and the client equals that area, whatever state
// the record holds. An unmapped one is minimized only if the layer minimized it, otherwise hidden;
// an unviewable one is hidden.
TEST(window_state, without_a_window_manager_only_the_layer_minimizes_or_maximizes) {
  const struct {
    server_facts facts;
    layer_made layer;
    state expected;
    const char* what;
  } cases[] = {
      {facts(map_state::viewable), {state::normal, false, {}}, state::normal, "viewable"},
      {facts(map_state::viewable, icccm_state::iconic, true, true), {state::minimized, false, {}}, state::normal,
       "mapped with whatever a window manager that ended left"},
      {facts(map_state::viewable, icccm_state::withdrawn, false, false, work_area), {state::maximized, true, work_area},
       state::maximized, "where the layer maximized it"},
      {facts(map_state::viewable, icccm_state::withdrawn, false, false, work_area), {state::hidden, true, work_area},
       state::maximized, "shown again by another client where the layer maximized it"},
      {facts(map_state::viewable, icccm_state::withdrawn, false, false, normal_area), {state::maximized, true, work_area},
       state::normal, "resized by another client after the layer's maximize"},
      {facts(map_state::viewable, icccm_state::withdrawn, false, false, work_area), {state::maximized, false, {}},
       state::normal, "covering the screen, but not by the layer's maximize"},
      {facts(map_state::unmapped), {state::minimized, false, {}}, state::minimized, "unmapped by the layer's minimize"},
      {facts(map_state::unmapped), {state::normal, false, {}}, state::hidden, "unmapped by another client"},
      {facts(map_state::unmapped), {state::maximized, true, work_area}, state::hidden,
       "maximized, unmapped by another client"},
      {facts(map_state::unviewable), {state::normal, false, {}}, state::hidden, "inside a window out of sight"},
  };
  // Passes false: no window manager.
  for (const auto& c : cases)
    EXPECT_EQ(name(derive_show_state(c.facts, false, c.layer)), name(c.expected)) << c.what;
}
