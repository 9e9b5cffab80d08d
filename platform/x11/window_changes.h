#pragma once
// The running window manager, and the one change of state per window in
// progress between the program, the window manager and the server: asked by
// the program, made by the core and shown by the server later, or begun by
// the window manager itself. A change is over when the server shows it whole
// (its state with its area) or when the window manager's answer has come to
// rest without it. Pure logic: the back-end reads the server and makes the
// requests; this decides when a change is over.
#include <chrono>
#include <optional>

#include "platform/x11/window_state.h"

// What the window manager that runs carries out, as read from the server.
struct window_manager_facts {
  bool present = false;          // a client holds the root's SubstructureRedirect
  unsigned long check = 0;       // its live EWMH check window, 0 without EWMH
  unsigned long owner = 0;       // the WM_S<screen> selection owner, 0 for none
  bool marks_maximized = false;  // _NET_WM_STATE and both maximized states are among what it supports
  bool marks_hidden = false;     // _NET_WM_STATE_HIDDEN likewise
  bool moves = false;            // _NET_WM_MOVERESIZE
  bool activates = false;        // _NET_ACTIVE_WINDOW
};

// The same window manager (what it supports may have been written again).
bool same_window_manager(const window_manager_facts& a, const window_manager_facts& b);

using change_clock = std::chrono::steady_clock;

// How long a window manager's answer stays still before it counts as done:
// between its steps (the property, then the configure; one axis, then the
// other) it keeps the window changing sooner than this.
constexpr std::chrono::milliseconds window_manager_rest{1000};

struct window_change {
  // The state it ends in: the program's last call, or what the window manager
  // shows part way. None: a window manager between states, its end unknown.
  std::optional<backend_show_state> target;
  // What the server is asked for now: the target, or a step on the way that
  // must be shown first (the icon, before the window can leave it again).
  std::optional<backend_show_state> step;
  // The program asked for it and the core waits for it; else the core made
  // the change already, or the window manager began it.
  bool asked = false;
  bool restores_maximized = false;  // a minimize from a maximize
  bool activate = false;            // the target is to be activated too
  backend_show_state from_state = backend_show_state::hidden;
  RECT from{};            // the client area it began at
  RECT restore_area{};    // where a restore from a maximize goes back to
  // The step leaves a maximize (shown, or in the icon it leaves): it is over
  // back at the area it is restored to.
  bool unmaximizes = false;
  // The step takes a window maximized in its icon out of it: maximized where
  // it was.
  bool icon_maximized = false;
  RECT work_area{};         // of the window's monitor: a maximized window lies within it
  SIZE maximized_extent{};  // the work area less the frame: as large as a maximize makes it
  // The size is the program's, asked by a configure request: only a
  // configure answers it.
  bool geometry = false;
  // Asked by a configure request (a window manager without EWMH's maximize):
  // it is carried out at the area asked; an answer that leaves the window
  // where it was refuses it.
  bool by_configure = false;
  RECT configured_from{};
  RECT configured_to{};
  // The size the first configure after the request gave the window: the
  // window manager's answer, whatever else changes it later (tiles).
  std::optional<SIZE> configure_answer;
  // The chain of steps has asked for a maximize that no restore undid since:
  // the window is maximized beneath an icon asked on top of it.
  bool maximize_asked = false;
  // _NET_WM_STATE maximized was written by the layer on the hidden window it
  // shows, or on the maximized one it hands over: the window manager's word
  // only once it carries it out.
  bool marked_by_layer = false;
  unsigned long serial = 0;         // the first request of the step; 0: none was made
  bool answered = false;            // the server told of the window from at or after serial
  bool configure_answered = false;  // by a configure
  change_clock::time_point active_at{};  // the last request or answer: the rest counts from it
};

enum class change_progress { waiting, shown, at_rest };

// Where a change stands given what the server shows now.
change_progress judge_change(const window_change& change, const server_facts& facts, bool managed,
                             const layer_made& layer, change_clock::time_point now);

// Each axis of a maximize has grown or shrunk from where it began, or reached
// the extent a maximize gives (a window manager may keep it smaller: panels),
// and the window lies within the work area.
bool maximize_reached(const window_change& change, const RECT& client);
// The maximize the change heads to is what the server shows. A window as large
// as a maximize makes it from the start (maximized by the layer, or left so
// in its icon) shows it by its frame fitted into the work area: a window
// manager that does not maximize it frames it as it is.
bool maximize_shown(const window_change& change, const server_facts& facts);
