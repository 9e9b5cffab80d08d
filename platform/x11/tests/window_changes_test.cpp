/*
 * Judges window changes against hand-built server facts, with no X server involved. Each change is
 * one the program asked for or one a window manager made, and judge_change finds it waiting, shown
 * or at rest. maximize_reached, maximize_shown and same_window_manager are each checked on their
 * own. The helpers build a viewable normal window, an iconified one, and a change asked from
 * normal_area and answered once; each case then alters a few fields of such a change. Every
 * judgment is given a fixed moment on change_clock, so no outcome depends on real time.
 */
#include "platform/x11/window_changes.h"

#include <gtest/gtest.h>

namespace {

using state = backend_show_state;
using std::chrono::milliseconds;

// RECT holds left, top, right, bottom, so this is a 400x300 window at (100, 100); a configure
// answered with SIZE{400, 300} is one that kept this size.
constexpr RECT normal_area{100, 100, 500, 400};
// The 1280x1024 work area with its top 20 rows taken: 1280x1004, the same as the maximized_extent
// that asked() sets, so a client area here counts as fully maximized.
constexpr RECT work_less_frame{0, 20, 1280, 1024};
// A default-constructed time_point is the clock's epoch; changes become active here and are judged
// a fixed number of milliseconds later.
const change_clock::time_point start{};

// Client and frame are the same rectangle, so these facts show no decoration around the window.
server_facts shown_at(RECT client, bool marked_maximized = false) {
  server_facts facts;
  facts.map = map_state::viewable;
  facts.wm_state = icccm_state::normal;
  facts.net_maximized = marked_maximized;
  facts.client = facts.frame = client;
  return facts;
}

// The client keeps normal_area while iconified; the frame is left at its default.
server_facts iconic() {
  server_facts facts;
  facts.map = map_state::unmapped;
  facts.wm_state = icccm_state::iconic;
  facts.client = normal_area;
  return facts;
}

// A change the program asked from a normal window, answered once.
window_change asked(state to, state from = state::normal, RECT from_area = normal_area) {
  // Target and step start equal; a test changes step alone to judge a change by an intermediate
  // state.
  window_change change;
  change.target = change.step = to;
  change.asked = true;
  change.from_state = from;
  change.from = from_area;
  change.restore_area = normal_area;
  // Only a change from maximized to normal is an unmaximize.
  change.unmaximizes = to == state::normal && from == state::maximized;
  change.work_area = {0, 0, 1280, 1024};
  change.maximized_extent = {1280, 1004};
  change.serial = 10;
  // Both answers are in, so nothing shown is held back for a pending reply; some cases clear these
  // to test that.
  change.answered = change.configure_answered = true;
  // The window manager's rest is counted from here.
  change.active_at = start;
  return change;
}

// Lets a failing EXPECT_STREQ print the progress by name; a value outside the enum gives "?".
const char* name(change_progress p) {
  switch (p) {
    case change_progress::waiting: return "waiting";
    case change_progress::shown: return "shown";
    case change_progress::at_rest: return "at rest";
  }
  return "?";
}

}  // namespace

TEST(window_changes, a_change_is_over_once_the_server_shows_its_state_with_its_area) {
  // A restore whose answers are still pending: even with the window back at normal_area it stays
  // waiting.
  window_change unanswered = asked(state::normal, state::maximized, work_less_frame);
  unanswered.answered = unanswered.configure_answered = false;
  // A geometry change with no configure answered stays waiting even at normal_area.
  window_change geometry = asked(state::normal);
  geometry.geometry = true;
  geometry.configure_answered = false;
  // A maximize made by a configure request from normal_area to work_less_frame, answered by a
  // configure of 400x300, the old size. It was refused, so it is at rest whichever area the server
  // shows.
  window_change refused_configure = asked(state::maximized);
  refused_configure.by_configure = true;
  refused_configure.configured_from = normal_area;
  refused_configure.configured_to = work_less_frame;
  refused_configure.configure_answer = SIZE{400, 300};
  // Answered with 1280x1004, the asked size. It is shown once the area matches, at work_less_frame
  // or at the origin by gravity. At {50, 50, 1330, 1054}, the right size in the wrong place, it
  // still waits.
  window_change carried_out = refused_configure;
  carried_out.configure_answer = SIZE{1280, 1004};
  // With no configure answer yet, even the asked area leaves it waiting.
  window_change unanswered_configure = refused_configure;
  unanswered_configure.configure_answer.reset();
  // Asked to go from hidden to minimized; a window manager mapping it normal instead brings it to
  // rest rather than showing it.
  window_change iconic_start = asked(state::minimized, state::hidden);
  // Aimed at normal but on its minimized step, so iconic facts count as shown.
  window_change icon_first = asked(state::normal);
  icon_first.step = state::minimized;
  // Not asked by the program, so no target is set. Unmapped with WM_STATE normal is waiting;
  // iconic settles it as shown.
  window_change between;
  between.from_state = state::normal;
  between.from = normal_area;
  between.active_at = start;
  // The layer made no maximize, so only the server facts decide.
  const layer_made layer{state::normal, false, {}};
  // Examples: a maximize at {100, 20, 500, 1004} has reached the extent's height but is still 400
  // wide, so it waits. One at {63, 63, 1343, 1067} is 1280x1004 but lies outside the work area, so
  // it waits too. One at {0, 20, 1280, 980}, kept short by a panel, still counts as shown.
  const struct {
    const char* what;
    window_change change;
    server_facts facts;
    change_progress expected;
  } cases[] = {
      {"a maximize marked before its configure", asked(state::maximized), shown_at(normal_area, true),
       change_progress::waiting},
      {"a maximize with one axis done", asked(state::maximized), shown_at({100, 20, 500, 1004}, true),
       change_progress::waiting},
      {"a maximize with both axes done", asked(state::maximized), shown_at(work_less_frame, true),
       change_progress::shown},
      {"a maximize carried out without a marking", asked(state::maximized), shown_at(work_less_frame),
       change_progress::shown},
      {"a maximize that a panel keeps smaller than the work area", asked(state::maximized),
       shown_at({0, 20, 1280, 980}, true), change_progress::shown},
      {"a maximize at its size, not yet moved into the work area", asked(state::maximized),
       shown_at({63, 63, 1343, 1067}, true), change_progress::waiting},
      {"a restore with one axis back", asked(state::normal, state::maximized, work_less_frame),
       shown_at({100, 20, 500, 1024}), change_progress::waiting},
      {"a restore still marked maximized", asked(state::normal, state::maximized, work_less_frame),
       shown_at(normal_area, true), change_progress::waiting},
      {"a restore at its size, not yet at its place", asked(state::normal, state::maximized, work_less_frame),
       shown_at({1, 20, 401, 320}), change_progress::waiting},
      {"a restore at its area again", asked(state::normal, state::maximized, work_less_frame), shown_at(normal_area),
       change_progress::shown},
      {"what was shown before the answer to the last request", unanswered, shown_at(normal_area),
       change_progress::waiting},
      {"a minimize not yet unmapped", asked(state::minimized), shown_at(normal_area), change_progress::waiting},
      {"a minimize shown", asked(state::minimized), iconic(), change_progress::shown},
      {"a restore out of the icon", asked(state::normal, state::minimized), shown_at(normal_area),
       change_progress::shown},
      {"an icon to be shown before the window leaves it", icon_first, iconic(), change_progress::shown},
      {"a configure request answered by a configure of the same area", refused_configure, shown_at(normal_area),
       change_progress::at_rest},
      {"a configure request refused, the window given another tile since", refused_configure,
       shown_at(work_less_frame), change_progress::at_rest},
      {"a configure request not yet answered", unanswered_configure, shown_at(work_less_frame),
       change_progress::waiting},
      {"a configure request carried out", carried_out, shown_at(work_less_frame), change_progress::shown},
      {"a configure request carried out, its frame not yet moved", carried_out, shown_at({50, 50, 1330, 1054}),
       change_progress::waiting},
      {"a configure request carried out, placed by the window manager's gravity", carried_out,
       shown_at({0, 0, 1280, 1004}), change_progress::shown},
      {"a hidden window asked to start iconic, mapped by the window manager", iconic_start, shown_at(normal_area),
       change_progress::at_rest},
      {"a configure request answered by a property only", geometry, shown_at(normal_area), change_progress::waiting},
      {"a window manager between states", between, server_facts{map_state::unmapped, icccm_state::normal},
       change_progress::waiting},
      {"a window manager's change that settles", between, iconic(), change_progress::shown},
  };
  // Every case is judged with a window manager running, 10 ms after the change became active.
  for (const auto& c : cases)
    EXPECT_STREQ(name(judge_change(c.change, c.facts, true, layer, start + milliseconds(10))), name(c.expected))
        << c.what;
}

TEST(window_changes, a_change_comes_to_rest_once_the_window_manager_is_still_for_its_rest) {
  const layer_made layer{state::normal, false, {}};
  // Nothing changes on the server, so only the rest can end this change.
  window_change change = asked(state::maximized);
  const server_facts unchanged = shown_at(normal_area);
  // One millisecond short of the rest: still waiting.
  EXPECT_EQ(judge_change(change, unchanged, true, layer, start + window_manager_rest - milliseconds(1)),
            change_progress::waiting);
  // At exactly window_manager_rest the change is at rest.
  EXPECT_EQ(judge_change(change, unchanged, true, layer, start + window_manager_rest), change_progress::at_rest);
  // Each answer starts the rest again: a slow window manager's steps keep it going.
  change.active_at = start + milliseconds(600);
  // The rest now counts from 600 ms, so the same moment falls inside it again.
  EXPECT_EQ(judge_change(change, unchanged, true, layer, start + window_manager_rest), change_progress::waiting);
}

TEST(window_changes, a_maximize_reaches_each_axis_by_changing_it_or_by_the_extent) {
  // Starts at 400x1004 at the origin, so its height already equals the extent's 1004.
  window_change change = asked(state::maximized, state::normal, {0, 0, 400, 1004});
  // The width grew to 1280 and the height is at the extent, so both axes count.
  EXPECT_TRUE(maximize_reached(change, {0, 0, 1280, 1004})) << "as tall as the work area already";
  EXPECT_FALSE(maximize_reached(change, {0, 0, 400, 1004})) << "nothing changed";
  // A right edge at 1290 lies past the work area's 1280.
  EXPECT_FALSE(maximize_reached(change, {10, 0, 1290, 1004})) << "reaching out of the work area";
  // With no extent or work area known, an axis counts only if it changed; here 400 to 1280 wide
  // and 1004 to 600 tall both did.
  change.maximized_extent = {};
  change.work_area = {};
  EXPECT_TRUE(maximize_reached(change, {0, 0, 1280, 600})) << "no extent known: each axis changed";
}

TEST(window_changes, a_window_as_large_as_a_maximize_from_the_start_shows_it_by_its_frame) {
  // Starts at the maximized size, so the client area alone cannot show the maximize.
  window_change change = asked(state::maximized, state::normal, {0, 0, 1280, 1004});
  server_facts framed_as_it_is = shown_at({0, 0, 1280, 1004});
  // This frame reaches 2 px left of and 20 px above the work area: the window's own size with
  // decoration around it.
  framed_as_it_is.frame = {-2, -20, 1282, 1006};
  EXPECT_FALSE(maximize_shown(change, framed_as_it_is)) << "the frame reaches out of the work area";
  // A client inside a frame that fills the work area exactly.
  server_facts maximized = shown_at({2, 20, 1278, 1002});
  maximized.frame = {0, 0, 1280, 1004};
  EXPECT_TRUE(maximize_shown(change, maximized));
  EXPECT_TRUE(maximize_shown(change, shown_at({0, 0, 1280, 1004}))) << "no frame";
  // Grown from 400x300, the change in the client area shows the maximize even with that frame.
  change.from = {0, 0, 400, 300};
  EXPECT_TRUE(maximize_shown(change, framed_as_it_is)) << "grown from a smaller size: the window's own area tells";
}

TEST(window_changes, the_same_window_manager_is_the_same_client_however_its_support_is_written) {
  // Facts differing only in moves count as the same window manager; a different check window, or
  // default facts, count as another.
  window_manager_facts openbox{true, 0x400001, 0x400002, true, true, true, true};
  window_manager_facts rewritten = openbox;
  rewritten.moves = false;
  window_manager_facts other = openbox;
  other.check = 0x600001;
  EXPECT_TRUE(same_window_manager(openbox, rewritten));
  EXPECT_FALSE(same_window_manager(openbox, other));
  EXPECT_FALSE(same_window_manager(openbox, window_manager_facts{}));
}
