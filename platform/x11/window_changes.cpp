#include "platform/x11/window_changes.h"

namespace {

using state = backend_show_state;

bool axis_reached(LONG size, LONG from, LONG extent) { return size != from || size >= extent; }

// The window manager's answer to a configure request gave the size of `area`,
// and not the size the window had: it carried the request out.
bool answer_is(const window_change& change, const RECT& area) {
  const SIZE answer = *change.configure_answer;
  const LONG width = area.right - area.left, height = area.bottom - area.top;
  return answer.cx == width && answer.cy == height && !same_size(change.configured_from, area);
}

// The server shows the step with its area.
bool step_shown(const window_change& change, const server_facts& facts, bool managed, const layer_made& layer) {
  const std::optional<state> shown = derive_show_state(facts, managed, layer);
  if (!change.step) return shown.has_value();
  switch (*change.step) {
    case state::maximized:
      // Marked or not (some window managers never mark it): the answer's area
      // tells; out of the icon, a window maximized in it is maximized at once.
      // A tiling window manager's new tiles are no answer to a configure.
      if (facts.map != map_state::viewable) return false;
      if (change.icon_maximized) return shown == state::maximized;
      // Asked by a configure: its size, where the window manager's gravity
      // puts it within the work area.
      return change.by_configure ? change.configure_answer && same_size(facts.client, change.configured_to) &&
                                       maximize_reached(change, facts.client)
                                 : maximize_shown(change, facts);
    case state::normal:
      if (shown != state::normal) return false;
      // Back from a maximize: at its own area, both axes (some window managers
      // restore one at a time, or the size before the place).
      return !change.unmaximizes || same_rect(facts.client, change.restore_area);
    case state::minimized:
    case state::hidden:
      return shown == change.step;
  }
  return false;
}

}  // namespace

bool same_window_manager(const window_manager_facts& a, const window_manager_facts& b) {
  return a.present == b.present && a.check == b.check && a.owner == b.owner;
}

bool maximize_reached(const window_change& change, const RECT& client) {
  const RECT& work = change.work_area;
  const bool within = work.right <= work.left || (client.left >= work.left && client.top >= work.top &&
                                                  client.right <= work.right && client.bottom <= work.bottom);
  return within &&
         axis_reached(client.right - client.left, change.from.right - change.from.left, change.maximized_extent.cx) &&
         axis_reached(client.bottom - client.top, change.from.bottom - change.from.top, change.maximized_extent.cy);
}

bool maximize_shown(const window_change& change, const server_facts& facts) {
  const SIZE extent = change.maximized_extent;
  const bool began_at_extent = extent.cx > 0 && extent.cy > 0 && change.from.right - change.from.left >= extent.cx &&
                               change.from.bottom - change.from.top >= extent.cy;
  return maximize_reached(change, began_at_extent ? facts.frame : facts.client);
}

change_progress judge_change(const window_change& change, const server_facts& facts, bool managed,
                             const layer_made& layer, change_clock::time_point now) {
  // A configure request answered by a configure that leaves the window where
  // it was: refused, with no need to wait.
  if (change.by_configure && change.configure_answer && !answer_is(change, change.configured_to))
    return change_progress::at_rest;
  // A hidden window asked to start in its icon that the window manager shows
  // instead: refused likewise.
  if (change.step == state::minimized && change.from_state == state::hidden && change.answered &&
      facts.map == map_state::viewable)
    return change_progress::at_rest;
  // What was shown before the step's first answer says nothing of the step.
  const bool answered = change.serial == 0 || (change.geometry ? change.configure_answered : change.answered);
  if (answered && step_shown(change, facts, managed, layer)) return change_progress::shown;
  if (now - change.active_at >= window_manager_rest) return change_progress::at_rest;
  return change_progress::waiting;
}
