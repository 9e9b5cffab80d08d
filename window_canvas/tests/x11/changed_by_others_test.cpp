// Other clients and window managers change the window or the focus: after each
// change the layer's view (Win32 answers and the runtime's record) must be what
// the X server shows, the window procedure must have seen no state the server
// never showed, and a click must make the window take keys again. Each row runs
// in a process of its own.
#include "window_canvas/tests/x11/changes_session.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window_canvas/canvas.h"
// Xlib after gtest and the Win32 declarations: its macros clash with both.
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include "platform/x11/error_trap.h"
#include "platform/x11/tests/x11_test_support.h"

namespace {

using namespace x11_changes;

// What a row needs of the window manager it runs under: the test stage's
// (QUON_X11_WM), none, or one the row starts itself (of the configured kind).
// A row that needs nothing runs under every one; the session's changes and
// checks then hold what that one allows.
enum need : unsigned {
  // A row needing nothing is never skipped by lacking or by the managed check. On a display
  // without a window manager it then runs under no_window_manager(), unless it names a kind of its
  // own.
  anywhere = 0,
  // The test body skips a row with this bit when a window manager already runs on the display.
  // Without an own kind, the bit also makes the row run under configured_window_manager().
  unmanaged_display = 1u << 0,  // starts or plays a window manager itself
  // lacking never looks at this bit. It only makes the test body choose
  // configured_window_manager() for a row without an own kind, even on a display nobody manages.
  under_a_window_manager = 1u << 1,  // the stage's, or one it starts
  // lacking checks this and the bits up to marks_maximized against the fields of the chosen
  // window_manager_kind, one bit per field or test.
  keeps_places = 1u << 2,       // the sizes and places asked for, no tiles
  maximizes = 1u << 3,
  iconifies = 1u << 4,
  ewmh = 1u << 5,
  restarts = 1u << 6,
  // lacking counts this bit as held only by a kind whose keeps_places, maximizes and iconifies are
  // all false.
  tiles = 1u << 7,  // keeps its tile: refuses moves, sizes, maximize and iconify
  // Checked against kind.marks_maximized.
  marks_maximized = 1u << 8,  // a maximize another client asks for is marked
  // The own areas and ShowWindow change the state and come back to 400 x 300.
  stacking_states = keeps_places | maximizes | iconifies,
};

// What of `needs` the window manager lacks, empty when nothing.
std::string lacking(unsigned needs, const window_manager_kind& kind) {
  // The names of the missing abilities, joined by ", " in the order of the checks below. With
  // needs = maximizes | iconifies and a kind having neither, the result is "maximizing,
  // iconifying".
  std::string out;
  // A name is added only when its bit is in `needs` and the kind lacks it. The first added name
  // gets no separator because `out` is still empty then.
  auto lacks = [&](unsigned flag, bool has, const char* what) {
    // The separator is chosen per call, so two lacking bits give "a, b" and never a leading comma.
    if ((needs & flag) && !has) out += std::string(out.empty() ? "" : ", ") + what;
  };
  lacks(keeps_places, kind.keeps_places, "windows kept where clients place them");
  lacks(maximizes, kind.maximizes, "maximizing");
  lacks(iconifies, kind.iconifies, "iconifying");
  lacks(ewmh, kind.ewmh, "EWMH");
  // A restart counts as present whenever the kind's restart field is not empty.
  lacks(restarts, !kind.restart.empty(), "a restart in place");
  lacks(marks_maximized, kind.marks_maximized, "a marked maximize");
  // Tiles are the absence of all three stacking abilities. A kind that keeps places, maximizes or
  // iconifies lacks "tiles".
  lacks(tiles, !kind.keeps_places && !kind.maximizes && !kind.iconifies, "tiles");
  // An empty answer lets the test body run the row. Any text becomes its skip message.
  return out;
}

// One action of a row. `what` names the step when run_row ends it, and in its failure messages.
struct step {
  // A plain C string: the rows store literals or kind names, which outlive the step.
  const char* what;
  // Runs on the row's session. An ASSERT inside it ends only this call; run_row then sees the
  // fatal failure and stops the row.
  std::function<void(changes_session&)> act;
};

// One parameter of the parameterized test: its names, the abilities it needs of a window manager,
// and its steps in order.
struct change_row {
  // Both instantiations name the gtest case by this id. gtest accepts only letters, digits and
  // underscores in parameter names, which is why later ids replace '-' with '_'. Ids must also
  // differ within an instantiation.
  std::string id;  // the test's name
  // Readable text, printed by PrintTo and used as the SCOPED_TRACE in run_row.
  std::string name;
  // A bitwise OR of `need` values, read by the test body and by lacking.
  unsigned needs;
  // run_row runs these in order. Each gets its own begin_step / settle / end_step bracket.
  std::vector<step> steps;
  // The window manager the row starts itself, whatever QUON_X11_WM names;
  // null: the configured one.
  const window_manager_kind* own_kind = nullptr;
};

// gtest names a failed case's parameter by this.
void PrintTo(const change_row& row, std::ostream* out) { *out << row.name; }

// Parameterized by change_row. The two INSTANTIATE_TEST_SUITE_P calls below feed it the static
// table and the generated window manager rows.
class changed_by_others : public testing::TestWithParam<change_row> {};

// A fatal ASSERT when no client point is found, so run_row stops instead of clicking nowhere. The
// wait succeeds only when Win32 reports this window as the active one.
const step click_to_activate{"a click activates it", [](changes_session& t) {
                               // client_point fills this when it succeeds. The zero start is never
                               // used after a failed ASSERT.
                               POINT point{};
                               ASSERT_TRUE(t.client_point(point));
                               t.click_at(point);
                               // GetActiveWindow is polled through wait_for rather than checked
                               // once, because activation comes back from the server after the
                               // click.
                               EXPECT_TRUE(t.wait_for([&] { return GetActiveWindow() == t.handle; }))
                                   << "waited in vain for the click to activate the window";
                             }};

// The pointer over the window or away from it, and the server's answer to that.
void place_pointer(changes_session& t, bool over) {
  // `over` picks which pointer position the session sets before the X server is given time to
  // answer.
  if (over) {
    t.pointer_over();
  } else {
    t.pointer_away();
  }
  // Lets the layer take in the crossing the pointer move causes before the caller's next action,
  // so the focus change meets a settled pointer state.
  t.let_it_act();
}

// `target` is called only when the step runs, so it can name windows the session creates, such as
// foreign_window(), or the X constants PointerRoot and None.
step focus_to(const char* what, bool pointer_over, std::function<Window(changes_session&)> target) {
  // The capture is by value: the name, the flag and the function object are copied into the step,
  // which outlives this call inside the rows.
  return {what, [=](changes_session& t) {
            place_pointer(t, pointer_over);
            // The focus is set after the pointer is placed. Under PointerRoot the pointer's
            // position decides which window gets keys, so the order matters for the paired
            // pointer_over / pointer_away rows.
            t.set_focus(target(t));
          }};
}

// Each of these three steps expects an empty answer from the session's call, the convention the
// file uses for "no fault".
const step unmap_by_other{"another client unmaps it", [](changes_session& t) { EXPECT_EQ(t.unmap_by_other(), ""); }};
const step map_by_other{"another client maps it", [](changes_session& t) { EXPECT_EQ(t.map_by_other(), ""); }};
const step iconify_request{"WM_CHANGE_STATE IconicState",
                           [](changes_session& t) { EXPECT_EQ(t.iconify_request(), ""); }};

// The step's check rests on run_row's settle after it. The session call's own result is not
// checked here.
step resize_by_other(unsigned width, unsigned height) {
  return {"another client resizes it", [=](changes_session& t) { t.resize_by_other(width, height); }};
}
// As resize_by_other: x and y are captured by value into the step.
step move_by_other(int x, int y) {
  return {"another client moves it", [=](changes_session& t) { t.move_by_other(x, y); }};
}

// The session's own_minimize and own_maximize press the window's own areas. The test expects an
// empty answer.
const step our_minimize{"its own minimize area", [](changes_session& t) { EXPECT_EQ(t.own_minimize(), ""); }};
const step our_maximize{"its own maximize area", [](changes_session& t) { EXPECT_EQ(t.own_maximize(), ""); }};
// The window is only waited for until the server shows it mapped. Whether it comes back normal or
// maximized is left to later steps or to settle.
const step restore_by_program{"ShowWindow SW_RESTORE", [](changes_session& t) {
                                ShowWindow(t.handle, SW_RESTORE);
                                EXPECT_TRUE(t.wait_server([](const server_view& v) { return v.map_state == IsViewable; }))
                                    << "waited in vain for the server to show the window mapped";
                              }};

// Its own maximize area where the window manager maximizes; nothing else.
const step our_maximize_if_it_can{"its own maximize area", [](changes_session& t) {
                                    // Under a window manager that cannot maximize, this step does
                                    // nothing, so the row goes on with a normal window instead of
                                    // failing.
                                    if (t.running_kind().maximizes) {
                                      EXPECT_EQ(t.own_maximize(), "");
                                    }
                                  }};

// ASSERT: without a running window manager the later steps would test nothing they mean to, so a
// failure to start stops the row.
const step window_manager_starts{"openbox starts", [](changes_session& t) { ASSERT_EQ(t.start_window_manager(), ""); }};
// The test stage's window manager, or one of the row's own.
const step window_manager_runs{"a window manager runs", [](changes_session& t) {
                                 // Starts one only when none is found on the other connection, so
                                 // under the test stage's window manager nothing new is started.
                                 if (!x11_window_manager_running(t.other)) {
                                   ASSERT_EQ(t.start_window_manager(), "");
                                 }
                               }};
// Used only by rows needing `restarts`, which lacking grants only to kinds with a non-empty
// restart field.
const step window_manager_restarts{"openbox --restart",
                                   [](changes_session& t) { EXPECT_EQ(t.restart_window_manager(), ""); }};

// A maximized window restored: not maximized, and the X window back at the
// size it had before the maximize (its first, unless the row maximized it
// through its own area from another).
step restored_to_its_size(const char* what, std::function<void(changes_session&)> restore) {
  // The expected size is read before `restore` runs and falls back to window_width x window_height
  // when the session recorded no size before a maximize.
  return {what, [=](changes_session& t) {
            const SIZE size = t.size_before_maximize.value_or(SIZE{window_width, window_height});
            // The restore is whatever the caller passes: a click on the maximize area or
            // ShowWindow(SW_RESTORE).
            restore(t);
            // Win32's IsZoomed must end first. Only then is the server asked for the size.
            EXPECT_TRUE(t.wait_for([&] { return !IsZoomed(t.handle); })) << "waited in vain for IsZoomed to end";
            // `seen` keeps the last view the predicate saw, so the failure message reports the
            // size the server showed when the wait gave up.
            server_view seen;
            EXPECT_TRUE(t.wait_server([&](const server_view& v) {
              seen = v;
              // Widths are compared as right - left. A client rectangle from 10 to 410 has width
              // 400, and this must equal size.cx exactly.
              return v.map_state == IsViewable && v.client.right - v.client.left == size.cx &&
                     v.client.bottom - v.client.top == size.cy;
            })) << "waited in vain for the X window at "
                << size.cx << " x " << size.cy << " again; it is " << describe(seen.client);
          }};
}

// A key held while another client takes the keyboard and released under its
// grab; after the grab one tap counts as one press.
step key_held_across_grab(KeySym keysym, const char* key_name, int virtual_key) {
  // The key is pressed with XTest on the other connection while the window has the keys. The wait
  // is for the window's last event to be the key down of `virtual_key`, e.g. 'R' for XK_r.
  return {key_name, [=](changes_session& t) {
            // `true` is the press. The release comes only once the other client holds the
            // keyboard.
            xtest_key(t.other, keysym, true);
            EXPECT_TRUE(t.wait_for([&] {
              return t.window->event_code == event_key_down && t.window->event_arg0 == static_cast<uint64_t>(virtual_key);
            })) << "waited in vain for the press of " << key_name;
            EXPECT_TRUE(KeyPressed(key_name)) << "the press of " << key_name << " before the grab";
            // The grab is expected to succeed (an empty answer). After it, key events go to the
            // grabbing client and no longer to the window.
            EXPECT_EQ(t.grab_keyboard(), "");
            // Released during the grab: the server sends this release to the grabbing client, so
            // the window never sees the key go up.
            xtest_key(t.other, keysym, false);
            // XSync makes the server handle the release before the ungrab, so the order is press,
            // grab, release, ungrab, as the row means.
            XSync(t.other, False);
            t.let_it_act();
            // The ungrab returns the keyboard. The tap that follows is the first key the window
            // sees since the grab.
            t.ungrab_keyboard();
            xtest_tap(t.other, keysym);
            // The release the layer gives at the grab's end comes before the
            // tap's own messages: the tap is waited for by its press.
            EXPECT_TRUE(t.wait_for([&] { return KeyPressed(key_name); }))
                << "a tap of " << key_name << " after the grab counts";
            // Another turn for the layer after the tap's press is seen, so a duplicate press would
            // have arrived before the check below.
            t.let_it_act();
            // After the tap's press was taken by the wait, a second true here would mean one tap
            // was reported as two presses.
            EXPECT_FALSE(KeyPressed(key_name)) << "a tap of " << key_name << " after the grab counts once";
          }};
}

// Types R with XTest after placing the pointer, then gives the layer a turn. The step itself
// checks nothing; run_row's settle and later steps judge it.
step tap_r(const char* what, bool pointer_over) {
  return {what, [=](changes_session& t) {
            place_pointer(t, pointer_over);
            xtest_tap(t.other, XK_r);
            t.let_it_act();
          }};
}

// The window shown again after a minimize of its maximized state: maximized again.
step back_maximized(const char* what, std::function<void(changes_session&)> show) {
  // `show` is the caller's way back from the minimize: another client mapping it, or ShowWindow.
  // The server must show it mapped before Win32 is asked.
  return {what, [=](changes_session& t) {
            show(t);
            EXPECT_TRUE(t.wait_server([](const server_view& v) { return v.map_state == IsViewable; }))
                << "waited in vain for the server to show the window mapped";
            // Both parts together: zoomed and no longer iconic. A zoomed but still iconic window
            // keeps the wait going.
            EXPECT_TRUE(t.wait_for([&] { return IsZoomed(t.handle) && !IsIconic(t.handle); }))
                << "waited in vain for it to come back maximized";
          }};
}

// `shows` receives the session as well as the server view, so a predicate can combine Win32 state
// such as IsZoomed with what the server shows.
step show_window(const char* what, int command, std::function<bool(changes_session&, const server_view&)> shows) {
  // `command` is captured by value. Each step built here issues one ShowWindow and waits on its
  // predicate.
  return {what, [=](changes_session& t) {
            ShowWindow(t.handle, command);
            // `seen` is refreshed on each poll, so the failure message describes the last server
            // view.
            server_view seen;
            EXPECT_TRUE(t.wait_server([&](const server_view& v) {
              seen = v;
              return shows(t, v);
            })) << "waited in vain for the server to show it; it shows "
                << describe(seen);
          }};
}

// Maximized counts only when Win32 says zoomed, the server shows it viewable, and the client width
// exceeds window_width: a maximize that kept the first width does not pass.
const step maximize_by_program = show_window("ShowWindow SW_MAXIMIZE", SW_MAXIMIZE, [](changes_session& t, const server_view& v) {
  return IsZoomed(t.handle) && v.map_state == IsViewable && v.client.right - v.client.left > window_width;
});
// Minimized means IsIconic and not viewable on the server. IsUnmapped and IsUnviewable both count.
const step minimize_by_program = show_window("ShowWindow SW_MINIMIZE", SW_MINIMIZE, [](changes_session& t, const server_view& v) {
  return IsIconic(t.handle) && v.map_state != IsViewable;
});
// Defined here rather than inline because several rows and maximize_area_toggles reuse it. The
// click lands at maximize_area_from_right from the window's right edge.
const step maximize_area_restores =
    restored_to_its_size("its own maximize area (restores)", [](changes_session& t) { t.click_from_right(maximize_area_from_right); });

// Another client writes a state into a property of the shown window that the
// window manager (or nobody) owns.
step property_written(const char* what, const char* property, const char* type, std::vector<unsigned long> value) {
  // Written on the other connection, as another client would, over a property the window manager
  // or nobody owns.
  return {what, [=](changes_session& t) {
            // The trap on the other connection takes X errors the change may cause, so they do not
            // end the test process.
            x11_error_trap trap(t.other);
            // Format 32 data is passed as an array of unsigned long, as Xlib takes it. The count
            // is in items: {IconicState, None} gives 2.
            XChangeProperty(t.other, t.xid, t.atom(property), t.atom(type), 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
            // XSync before the trap is read, so an error from the change has already arrived.
            XSync(t.other, False);
            trap.ok();
            // The layer gets a turn to see the PropertyNotify before the next step.
            t.let_it_act();
          }};
}

// The focus on another client's window, then the program asks for its own.
std::vector<step> activation_by_program(const char* what, std::function<void(changes_session&)> ask) {
  // Two steps. The first moves the focus to another client's window with the pointer away, so the
  // pointer cannot hand the focus back. The second calls `ask` and gives the layer a turn.
  return {focus_to("focus to another client's window", false, [](changes_session& t) { return t.foreign_window(); }),
          {what, [=](changes_session& t) {
             ask(t);
             t.let_it_act();
           }}};
}

// Concatenates the parts in order. The activation_by_program row uses it to run two ask-and-check
// pairs in one row.
std::vector<step> joined(std::vector<std::vector<step>> parts) {
  std::vector<step> all;
  // `part` is copied from, not moved, so the vector of parts stays whole until it is destroyed.
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The session's click_takes_keys must answer empty: a press and a key both reach the window.
const step press_and_key{"a press and a key reach it", [](changes_session& t) { EXPECT_EQ(t.click_takes_keys(), ""); }};

// The screen split into two monitors side by side and joined again (RandR
// monitors, as a second monitor comes and goes), the maximize area pressed
// five times in quick succession meanwhile: the window ends on the screen, a
// maximize covering the work area.
const step monitors_change_under_quick_presses{
    "two monitors and back, five quick presses on its maximize area meanwhile", [](changes_session& t) {
      // Both halves are cut from the default screen's full size. For a screen 1280 x 1024, the
      // monitors are 640 x 1024 at x 0 and at x 640.
      const int width = DisplayWidth(t.other, DefaultScreen(t.other)), height = DisplayHeight(t.other, DefaultScreen(t.other));
      const Window root = DefaultRootWindow(t.other);
      // The names are atoms, so the same two can be deleted by name after the presses.
      const Atom names[] = {t.atom("QUON-LEFT"), t.atom("QUON-RIGHT")};
      for (int i = 0; i < 2; ++i) {
        // A monitor with no outputs. It is freed right after XRRSetMonitor, which has sent it to
        // the server by then.
        XRRMonitorInfo* monitor = XRRAllocateMonitor(t.other, 0);
        monitor->name = names[i];
        // Only the left monitor is primary.
        monitor->primary = i == 0;
        // i * width / 2 puts the second monitor at half the width. With an odd width the integer
        // division leaves the last column out of both.
        monitor->x = i * width / 2;
        monitor->width = width / 2;
        monitor->height = height;
        monitor->mwidth = 170;
        monitor->mheight = 270;
        XRRSetMonitor(t.other, root, monitor);
        XRRFreeMonitors(monitor);
      }
      // XSync so both monitors exist on the server before the first press.
      XSync(t.other, False);
      // Each press its own change: one state change of the window procedure's each.
      for (int i = 1; i <= 5; ++i) {
        // No wait between presses: the clicks come while the monitor change and the earlier
        // presses are still being answered.
        t.click_from_right(maximize_area_from_right);
        t.end_step("quick press " + std::to_string(i) + " on its maximize area");
        t.begin_step();
      }
      // After the last press the layer gets a turn before the monitors go.
      t.let_it_act();
      // Both monitors are deleted by the names set above, which brings back the single screen.
      for (const Atom name : names) XRRDeleteMonitor(t.other, root, name);
      XSync(t.other, False);
      // A final turn for the layer to answer the monitor removal before run_row's settle.
      t.let_it_act();
    }};

// Another client's window takes the focus and goes, as a dialog that closes.
const step focused_window_unmapped{"another client's window takes the focus and is unmapped", [](changes_session& t) {
                                     // The pointer is moved away first, so the focus stays where
                                     // set_focus puts it instead of following the pointer.
                                     t.pointer_away();
                                     t.set_focus(t.foreign_window());
                                     t.let_it_act();
                                     // The foreign window that took the focus is unmapped on the
                                     // other connection, so the focus leaves a window that is
                                     // gone.
                                     XUnmapWindow(t.other, t.foreign);
                                     XSync(t.other, False);
                                     t.let_it_act();
                                   }};

// Its own maximize area: maximizes a window that is not, restores one that is.
const step maximize_area_toggles{"its own maximize area", [](changes_session& t) {
                                   // The choice is made when the step runs, so two in a row
                                   // maximize then restore from a normal start, or restore then
                                   // maximize from a maximized one.
                                   if (IsZoomed(t.handle)) {
                                     // Reuses the restoring step's check of the size before the
                                     // maximize.
                                     maximize_area_restores.act(t);
                                   } else {
                                     EXPECT_EQ(t.own_maximize(), "");
                                   }
                                 }};

// The pointer is always dragged by (120, 80). The expected move is that only when the window
// manager keeps places; otherwise it must stay where it was.
const step caption_drag{"a press on the caption band, the pointer moved in steps, a release", [](changes_session& t) {
                          // The place is read before the drag, as the base of the expected one.
                          const RECT before = t.read_server().client;
                          const bool moves = t.running_kind().keeps_places;
                          // Under a tiling or no-move manager dx = dy = 0, so the wait checks that
                          // the window did not move.
                          const int dx = moves ? 120 : 0, dy = moves ? 80 : 0;
                          t.drag_caption(120, 80);
                          server_view seen;
                          EXPECT_TRUE(t.wait_server([&](const server_view& v) {
                            seen = v;
                            // Only left and top are compared: the drag must move the window, and
                            // its size is left to other checks.
                            return v.client.left == before.left + dx && v.client.top == before.top + dy;
                          })) << "the window at " << describe(before) << " moved by (" << dx << ", " << dy << ") to "
                              << describe(seen.client);
                        }};

const step right_strip_drag{"a press on the right border strip, the pointer moved right in steps, a release",
                            [](changes_session& t) {
                              // The right edge is expected to grow by 60 when the manager keeps
                              // places, otherwise by 0. The left, top and bottom edges must stay
                              // where they were either way.
                              const RECT before = t.read_server().client;
                              const int grows = t.running_kind().keeps_places ? 60 : 0;
                              t.drag_right_strip(60);
                              server_view seen;
                              EXPECT_TRUE(t.wait_server([&](const server_view& v) {
                                seen = v;
                                return v.client.left == before.left && v.client.right == before.right + grows &&
                                       v.client.top == before.top && v.client.bottom == before.bottom;
                              })) << "the window at "
                                  << describe(before) << " grew by " << grows << " to " << describe(seen.client);
                            }};

// ShowWindow calls with no pump between: each starts from the state the one
// before asked for, so the window ends as Windows ends it: normal, at its size,
// told WM_QUERYOPEN at most once.
step calls_in_a_row(const char* what, std::vector<int> commands) {
  // All of `commands` go to ShowWindow without a pump between, unless the window runs unmanaged,
  // where each later call is a step of its own.
  return {what, [=](changes_session& t) {
            // Without a window manager each call is carried out at once, its
            // messages checked as a step of its own.
            const bool at_once = &t.running_kind() == &no_window_manager();
            for (size_t i = 0; i < commands.size(); ++i) {
              // For {SW_MAXIMIZE, SW_RESTORE} unmanaged, the first call's step ends as "…, call 1"
              // before the second call. The second call's step is then ended by run_row under the
              // step's own name.
              if (at_once && i > 0) {
                t.end_step(std::string(what) + ", call " + std::to_string(i));
                t.begin_step();
              }
              ShowWindow(t.handle, commands[i]);
            }
            // The size is checked only under a manager that keeps places. Elsewhere any size
            // counts, as long as the window is mapped, not zoomed and not iconic.
            const bool keeps = t.running_kind().keeps_places;
            server_view seen;
            // The end state, held for longer than a slow window manager takes
            // between its answers (and before it starts on them).
            using held_clock = std::chrono::steady_clock;
            // The moment normal readings began, reset at any reading that is not normal. A window
            // normal, then zoomed, then normal again starts its 2000 ms anew.
            std::optional<held_clock::time_point> since;
            EXPECT_TRUE(t.wait_for(
                [&] {
                  // The server view is read fresh on each poll, and the failure message reports
                  // the last one.
                  seen = t.read_server();
                  const bool normal = seen.map_state == IsViewable && !IsZoomed(t.handle) && !IsIconic(t.handle) &&
                                      (!keeps || (seen.client.right - seen.client.left == window_width &&
                                                  seen.client.bottom - seen.client.top == window_height));
                  if (!normal) since.reset();
                  else if (!since) since = held_clock::now();
                  // Succeeds only after the window has been normal for more than 2000 ms without a
                  // break, so a manager's late answer that changes it again fails the wait.
                  return since && held_clock::now() - *since > std::chrono::milliseconds(2000);
                },
                12))
                << "waited in vain for the window shown normal at its size; the server shows " << describe(seen)
                << ", IsZoomed " << IsZoomed(t.handle) << ", IsIconic " << IsIconic(t.handle);
            // Counts the WM_QUERYOPEN messages among the session's recorded messages at this
            // point. More than one for a single restore fails.
            int queries = 0;
            for (const procedure_message& m : t.messages) queries += m.message == WM_QUERYOPEN;
            EXPECT_LE(queries, 1) << "WM_QUERYOPEN for one restore: " << describe(t.messages);
          }};
}

// A change reported once, when it is whole: one WM_SIZE, carrying the size
// the server shows at the end (not a window manager's steps on the way).
step one_size_per_change(step change) {
  // Wraps another step: the wrapped one is copied into the lambda, and its name is kept.
  return {change.what, [change](changes_session& t) {
            change.act(t);
            // Settles first, so the WM_SIZE messages counted below include the layer's answers to
            // every reply of the window manager.
            EXPECT_EQ(t.settle(), "") << "after: " << change.what;
            std::vector<const procedure_message*> sizes;
            for (const procedure_message& m : t.messages)
              if (m.message == WM_SIZE) sizes.push_back(&m);
            // The final size is read from the server after settle, for example a client rectangle
            // 1280 wide and 1000 high gives MAKELPARAM(1280, 1000).
            const RECT c = t.read_server().client;
            const LPARAM final_size = MAKELPARAM(c.right - c.left, c.bottom - c.top);
            // A minimized window ends the check here: its WM_SIZE carries no client size to
            // compare.
            if (IsIconic(t.handle)) return;
            // Exactly one WM_SIZE: a manager that resizes in several steps must still produce a
            // single report.
            EXPECT_EQ(sizes.size(), 1u) << "WM_SIZE of one change: " << describe(t.messages);
            // Guards the dereference below when no WM_SIZE came. The count failure above already
            // reports that.
            if (!sizes.empty()) {
              // The last WM_SIZE must carry the width and height the server shows at the end.
              EXPECT_EQ(sizes.back()->lparam, final_size)
                  << "WM_SIZE carries the size shown at the end, " << describe(c) << ": " << describe(t.messages);
            }
          }};
}

// A hidden window shown in a state: in it where the window manager carries it
// out, else shown normal, and never told a state the server did not show.
step shown_from_hidden(const char* what, int command) {
  // The window is hidden first and the hide settled, so the show starts from a window the server
  // shows unmapped.
  return {what, [=](changes_session& t) {
            ShowWindow(t.handle, SW_HIDE);
            // ASSERT: without the hide in place, the show below would not start from the hidden
            // state this step is about.
            ASSERT_TRUE(t.wait_server([](const server_view& v) { return v.map_state != IsViewable; }))
                << "waited in vain for the server to show the window hidden";
            EXPECT_EQ(t.settle(), "") << "after SW_HIDE";
            // A new step begins after the hide has settled, so the show is judged from the hidden
            // state onward.
            t.begin_step();
            const window_manager_kind& kind = t.running_kind();
            const bool minimize = command == SW_SHOWMINIMIZED;
            // SW_SHOWMINIMIZED needs a manager that iconifies. Any other command is taken as a
            // maximize and needs one that maximizes.
            const bool carried_out = minimize ? kind.iconifies : kind.maximizes;
            ShowWindow(t.handle, command);
            // Where the manager carries the state out, only Win32 reaching it is checked, and the
            // step ends there.
            if (carried_out) {
              EXPECT_TRUE(t.wait_for([&] { return minimize ? IsIconic(t.handle) != 0 : IsZoomed(t.handle) != 0; }))
                  << "waited in vain for the window shown " << (minimize ? "minimized" : "maximized");
              return;
            }
            // Otherwise the window must at least be shown on the server, and then settle.
            EXPECT_TRUE(t.wait_server([](const server_view& v) { return v.map_state == IsViewable; }))
                << "waited in vain for the server to show the window";
            EXPECT_EQ(t.settle(), "") << "after: " << what;
            // The WM_SIZE kind that would report the refused state: SIZE_MINIMIZED for a refused
            // minimize, SIZE_MAXIMIZED for a refused maximize.
            const WPARAM refused = minimize ? SIZE_MINIMIZED : SIZE_MAXIMIZED;
            // Any WM_SIZE with the refused wparam fails, wherever it falls in the step's messages.
            for (const procedure_message& m : t.messages)
              EXPECT_FALSE(m.message == WM_SIZE && m.wparam == refused)
                  << kind.name << " refuses it, yet the window was told so: " << describe(t.messages);
            // After a refused state the window must be neither iconic nor zoomed.
            EXPECT_FALSE(IsIconic(t.handle) || IsZoomed(t.handle)) << "the window is shown normal";
          }};
}

// The fixed rows. Each row names its id, its text, its needs and its steps, and leaves own_kind
// null, so the test body picks the configured manager or none.
const change_row rows[] = {
    {"window_manager_starts", "a window manager starts", unmanaged_display, {window_manager_starts}},
    {"window_manager_exits_pointer_over", "a window manager exits with the pointer over the window", unmanaged_display,
     {window_manager_starts,
      click_to_activate,
      {"openbox exits", [](changes_session& t) {
         // The pointer is put over the window before the manager exits, so its exit meets a window
         // under the pointer.
         t.pointer_over();
         EXPECT_EQ(t.stop_window_manager(SIGTERM), "");
       }}}},
    {"window_manager_killed", "a window manager is killed", unmanaged_display,
     {window_manager_starts,
      click_to_activate,
      {"openbox is killed", [](changes_session& t) { EXPECT_EQ(t.stop_window_manager(SIGKILL), ""); }}}},
    {"window_manager_exits_while_minimized", "a window manager exits while the window is minimized", unmanaged_display | iconifies,
     {window_manager_starts,
      our_minimize,
      {"openbox exits", [](changes_session& t) { EXPECT_EQ(t.stop_window_manager(SIGTERM), ""); }}}},
    {"window_manager_starts_while_minimized", "a window manager starts while the window is minimized", unmanaged_display | iconifies,
     {our_minimize,
      {"openbox starts", [](changes_session& t) {
         // Started through the manager directly rather than start_window_manager, so what the step
         // waits for afterwards is only that the window stays iconic.
         ASSERT_TRUE(t.manager.start());
         // The manager must keep WM_STATE Iconic: taking over a minimized window must not map it.
         ASSERT_TRUE(t.wait_server([](const server_view& v) { return v.wm_state == IconicState; }))
             << "the window manager keeps it iconic";
       }},
      {"restored from the window manager (another client maps it)",
       [](changes_session& t) { EXPECT_EQ(t.map_by_other(), ""); }}}},
    {"window_manager_restarts", "a window manager restarts", under_a_window_manager | restarts, {window_manager_runs, window_manager_restarts}},
    {"window_manager_restarts_while_minimized", "a window manager restarts while the window is minimized", under_a_window_manager | restarts | iconifies,
     {window_manager_runs, our_minimize, window_manager_restarts}},
    {"window_manager_restarts_while_maximized", "a window manager restarts while the window is maximized", under_a_window_manager | restarts | maximizes,
     {window_manager_runs, our_maximize, window_manager_restarts}},
    {"window_manager_killed_while_maximized_then_maximize_area",
     "a window manager is killed while the window is maximized, then its maximize area restores it",
     unmanaged_display | stacking_states,
     {window_manager_starts,
      our_maximize,
      {"openbox is killed", [](changes_session& t) { EXPECT_EQ(t.stop_window_manager(SIGKILL), ""); }},
      restored_to_its_size("its own maximize area (restores)",
                           [](changes_session& t) { t.click_from_right(maximize_area_from_right); })}},
    {"window_manager_killed_while_maximized_then_restored",
     "a window manager is killed while the window is maximized, then the program restores it", unmanaged_display | stacking_states,
     {window_manager_starts,
      our_maximize,
      {"openbox is killed", [](changes_session& t) { EXPECT_EQ(t.stop_window_manager(SIGKILL), ""); }},
      restored_to_its_size("ShowWindow SW_RESTORE", [](changes_session& t) { ShowWindow(t.handle, SW_RESTORE); })}},
    {"maximized_then_window_manager_starts_then_restored",
     "maximized without a window manager, one starts, the program restores it", unmanaged_display | stacking_states,
     {our_maximize, window_manager_starts,
      restored_to_its_size("ShowWindow SW_RESTORE", [](changes_session& t) { ShowWindow(t.handle, SW_RESTORE); })}},
    {"window_manager_check_rewritten_while_minimized",
     "the root's _NET_SUPPORTING_WM_CHECK written again (same value) while the window is minimized", under_a_window_manager | ewmh | iconifies,
     {window_manager_runs, our_minimize,
      {"_NET_SUPPORTING_WM_CHECK written again", [](changes_session& t) {
         // The root's check property is written again with the value the server already holds,
         // read back just before.
         const Atom check = t.atom("_NET_SUPPORTING_WM_CHECK");
         // Read through the session's server view, so the same window id goes back into the
         // property.
         const unsigned long value = t.read_server().wm_check;
         XChangeProperty(t.other, t.root, check, XA_WINDOW, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&value), 1);
         XSync(t.other, False);
         // Three turns for the layer, since the rewrite might only show its effect after a round
         // of answers.
         for (int i = 0; i < 3; ++i) t.let_it_act();
         const server_view v = t.read_server();
         // The window must stay iconic on the server as well as in Win32 (the next check).
         EXPECT_TRUE(v.wm_state == IconicState && v.map_state != IsViewable) << "the window stays iconic";
         EXPECT_TRUE(IsIconic(t.handle)) << "the window stays minimized";
       }}}},
    {"iconified_stale_active_window_then_mapped",
     "iconified by another client, named active while iconic by another client, then mapped", under_a_window_manager | iconifies,
     {window_manager_runs, iconify_request,
      {"_NET_ACTIVE_WINDOW written by another client", [](changes_session& t) {
         // Held as unsigned long, the format 32 item Xlib expects, naming the window's own id.
         const unsigned long value = t.xid;
         XChangeProperty(t.other, t.root, t.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&value), 1);
         XSync(t.other, False);
         // The layer sees the property change while the window is still iconic, before another
         // client maps it in the next step.
         t.let_it_act();
       }},
      map_by_other}},
    {"keys_held_across_keyboard_grab", "keys held while another client grabs the keyboard", anywhere,
     {key_held_across_grab(XK_r, "R", 'R'), key_held_across_grab(XK_n, "N", 'N'),
      key_held_across_grab(XK_Escape, "ESCAPE", 0x1B)}},
    {"quick_click_on_caption_band", "a quick click on the caption band under a window manager", under_a_window_manager,
     {window_manager_runs,
      {"a press and release on the caption band, then the pointer moves on", [](changes_session& t) {
         // The point is half-way across the band left of caption_right_margin, 30 pixels below the
         // window's top.
         const RECT before = t.read_server().client;
         const POINT caption{before.left + (window_width - caption_right_margin) / 2, before.top + 30};
         xtest_motion(t.other, caption.x, caption.y);
         t.let_it_act();
         // Press and release with no move between: a click, not a drag.
         xtest_button(t.other, 1, true);
         xtest_button(t.other, 1, false);
         t.let_it_act();
         // The pointer then moves on by (200, 100). A manager or layer still treating the click as
         // a drag would carry the window along.
         xtest_motion(t.other, caption.x + 200, caption.y + 100);
         t.let_it_act();
         // Two turns, so a move caused by the pointer motion has time to reach the server before
         // it is read.
         t.let_it_act();
         // Only left and top are compared: the click must not move the window.
         const RECT after = t.read_server().client;
         EXPECT_TRUE(after.left == before.left && after.top == before.top)
             << "the window followed the pointer from " << describe(before) << " to " << describe(after);
       }}}},
    {"keys_while_inactive_do_not_count", "keys typed while another window has the focus do not count later",
     anywhere,
     {focus_to("focus to another client's window", true, [](changes_session& t) { return t.foreign_window(); }),
      tap_r("R typed, the pointer over the window", true), tap_r("R typed, the pointer away", false),
      focus_to("focus to PointerRoot", true, [](changes_session&) -> Window { return PointerRoot; }),
      tap_r("R typed, the pointer over the window", true),
      {"a click activates it", [](changes_session& t) {
         // As click_to_activate, but activation counts only when Win32, the runtime's record and
         // the server's focus all agree on this window.
         POINT point{};
         ASSERT_TRUE(t.client_point(point));
         t.click_at(point);
         EXPECT_TRUE(t.wait_for([&] {
           // `focused` is the runtime's record and `focus` the server's. All three must be true at
           // once for the wait to end.
           return GetActiveWindow() == t.handle && t.window->focused && t.read_server().focus == t.xid;
         })) << "waited in vain for the click to activate the window";
         // The R typed before the click must not be reported now that the window is active.
         EXPECT_FALSE(KeyPressed("R")) << "a key typed while the window was inactive counts after the click";
         // Typed after the click: this one must count.
         xtest_tap(t.other, XK_r);
         // The wait ends when KeyPressed reports the new R.
         EXPECT_TRUE(t.wait_for([&] { return KeyPressed("R"); })) << "a key typed after the click counts";
       }}}},
    {"focus_to_pointer_root_pointer_over", "the focus goes to PointerRoot, the pointer over the window", anywhere,
     {focus_to("focus to PointerRoot", true, [](changes_session&) -> Window { return PointerRoot; })}},
    {"focus_to_pointer_root_pointer_away", "the focus goes to PointerRoot, the pointer away", anywhere,
     {focus_to("focus to PointerRoot", false, [](changes_session&) -> Window { return PointerRoot; })}},
    {"focus_to_none_pointer_over", "the focus goes to none, the pointer over the window", anywhere,
     {focus_to("focus to None", true, [](changes_session&) -> Window { return None; })}},
    {"focus_to_none_pointer_away", "the focus goes to none, the pointer away", anywhere,
     {focus_to("focus to None", false, [](changes_session&) -> Window { return None; })}},
    {"focus_to_other_window_pointer_over", "the focus goes to another client's window, the pointer over ours", anywhere,
     {focus_to("focus to another client's window", true, [](changes_session& t) { return t.foreign_window(); })}},
    {"focus_to_other_window_pointer_away", "the focus goes to another client's window, the pointer away", anywhere,
     {focus_to("focus to another client's window", false, [](changes_session& t) { return t.foreign_window(); })}},
    {"focus_given_by_other", "another client gives the window the focus", anywhere,
     {focus_to("focus to PointerRoot", false, [](changes_session&) -> Window { return PointerRoot; }),
      focus_to("focus to the window", true, [](changes_session& t) -> Window { return t.xid; })}},
    {"keyboard_grab_by_other", "another client grabs the keyboard and lets it go", anywhere,
     {{"a keyboard grab", [](changes_session& t) { EXPECT_EQ(t.grab_keyboard(), ""); }},
      {"the grab's end", [](changes_session& t) { t.ungrab_keyboard(); }}}},
    {"unmap_and_map_by_other", "another client unmaps and maps the window", anywhere, {unmap_by_other, map_by_other}},
    {"iconify_request_then_map", "iconified through WM_CHANGE_STATE, then mapped", anywhere,
     {iconify_request, map_by_other}},
    {"maximize_request_by_other", "maximized through _NET_WM_STATE by another client", anywhere,
     {{"_NET_WM_STATE add maximized", [](changes_session& t) { EXPECT_EQ(t.maximize_request(), ""); }}}},
    {"activate_request_by_other", "activated through _NET_ACTIVE_WINDOW by another client", anywhere,
     {focus_to("focus to another client's window", false, [](changes_session& t) { return t.foreign_window(); }),
      {"_NET_ACTIVE_WINDOW", [](changes_session& t) { EXPECT_EQ(t.activate_request(), ""); }}}},
    {"minimized_resized_mapped", "minimized, resized by another client, mapped", anywhere,
     {our_minimize, resize_by_other(300, 250), map_by_other}},
    {"minimized_moved_mapped", "minimized, moved by another client, mapped", anywhere,
     {our_minimize, move_by_other(164, 164), map_by_other}},
    {"minimized_resized_restored", "minimized, resized by another client, restored by the program", anywhere,
     {our_minimize, resize_by_other(300, 250), restore_by_program}},
    {"maximized_resized", "maximized, resized by another client", anywhere, {our_maximize, resize_by_other(500, 400)}},
    {"maximized_moved", "maximized, moved by another client", anywhere, {our_maximize, move_by_other(100, 100)}},
    {"maximized_unmapped_mapped", "maximized, unmapped and mapped by another client", anywhere,
     {our_maximize, unmap_by_other, map_by_other}},
    {"maximized_minimized_mapped", "maximized, minimized, mapped by another client", anywhere,
     {our_maximize, our_minimize, map_by_other}},
    {"maximized_minimized_resized_mapped", "maximized, minimized, resized by another client, mapped", anywhere,
     {our_maximize, our_minimize, resize_by_other(500, 400), map_by_other}},
    {"maximized_minimized_restored_twice", "maximized, minimized, restored twice by the program", anywhere,
     {our_maximize, our_minimize,
      {"ShowWindow SW_RESTORE (maximized again)", [](changes_session& t) {
         // From a minimize of a maximized window, the first SW_RESTORE is only waited for until it
         // is mapped again. Whether it came back maximized is left to settle.
         ShowWindow(t.handle, SW_RESTORE);
         EXPECT_TRUE(t.wait_server([](const server_view& v) { return v.map_state == IsViewable; }))
             << "waited in vain for the server to show the window mapped";
       }},
      {"ShowWindow SW_RESTORE (normal)", [](changes_session& t) {
         // The second restore takes the window from maximized to normal. It is given one turn
         // here, and run_row settles and checks it.
         ShowWindow(t.handle, SW_RESTORE);
         t.let_it_act();
       }}}},
    {"resized_beyond_the_screen", "resized beyond the screen by another client", anywhere, {resize_by_other(1280, 1100)}},
    // The smallest size leaves no plain client area to click: it grows again first.
    {"resized_below_the_minimum", "resized below the minimum by another client, then back", anywhere,
     {resize_by_other(40, 20), resize_by_other(window_width, window_height)}},
    {"moved_partly_off_the_screen", "moved partly off the screen by another client", anywhere, {move_by_other(-150, -120)}},
    {"moved_off_the_screen_and_back", "moved off the screen and back by another client", anywhere,
     {move_by_other(3000, 2500), move_by_other(200, 150)}},
    {"maximized_hidden_moved_shown", "maximized, unmapped and moved off the screen by another client, shown by the program",
     unmanaged_display,
     {our_maximize, unmap_by_other, move_by_other(3000, 2500),
      {"ShowWindow SW_SHOW", [](changes_session& t) {
         // The window was unmapped and moved off the screen by another client. The program's
         // SW_SHOW must get the server to show it mapped again.
         ShowWindow(t.handle, SW_SHOW);
         EXPECT_TRUE(t.wait_server([](const server_view& v) { return v.map_state == IsViewable; }))
             << "waited in vain for the server to show the window mapped";
       }}}},
    {"minimize_area_while_window_manager_just_ended", "its minimize area used right after the window manager ends",
     unmanaged_display,
     {window_manager_starts, unmap_by_other,
      {"openbox exits, another client maps it, its own minimize area at once", [](changes_session& t) {
         // The three actions follow each other at once, so the minimize meets the moment the
         // window manager has just left.
         EXPECT_EQ(t.stop_window_manager(SIGTERM), "");
         EXPECT_EQ(t.map_by_other(), "");
         // The minimize area is pressed right after another client maps the window, with no turn
         // for the layer in between.
         EXPECT_EQ(t.own_minimize(), "");
       }},
      map_by_other}},
    {"maximize_minimize_map_maximize_area", "its own maximize and minimize areas, mapped by another client, its maximize area",
     stacking_states,
     {our_maximize, our_minimize, back_maximized("another client maps it", [](changes_session& t) { t.map_by_other(); }),
      maximize_area_restores}},
    {"maximize_minimize_restore_maximize_area", "its own maximize and minimize areas, SW_RESTORE, its maximize area",
     stacking_states,
     {our_maximize, our_minimize,
      back_maximized("ShowWindow SW_RESTORE", [](changes_session& t) { ShowWindow(t.handle, SW_RESTORE); }),
      maximize_area_restores}},
    {"maximize_minimize_restore_restore_by_program", "SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE, SW_RESTORE", stacking_states,
     {maximize_by_program, minimize_by_program,
      back_maximized("ShowWindow SW_RESTORE", [](changes_session& t) { ShowWindow(t.handle, SW_RESTORE); }),
      restored_to_its_size("ShowWindow SW_RESTORE (normal)", [](changes_session& t) { ShowWindow(t.handle, SW_RESTORE); })}},
    {"maximize_and_iconify_requests_in_one_batch_then_mapped",
     "_NET_WM_STATE maximize and WM_CHANGE_STATE Iconic in one batch, mapped by another client, its maximize area",
     under_a_window_manager | ewmh | stacking_states | marks_maximized,
     {window_manager_runs,
      {"_NET_WM_STATE add maximized and WM_CHANGE_STATE Iconic, one XSync", [](changes_session& t) {
         // Both requests are sent before a single XSync, so the window manager gets them together.
         t.send_maximize();
         t.send_iconify();
         XSync(t.other, False);
         // The manager must have iconified the window: WM_STATE Iconic and not viewable. The
         // maximize it also got is checked later by back_maximized.
         EXPECT_TRUE(t.wait_server([](const server_view& v) { return v.wm_state == IconicState && v.map_state != IsViewable; }))
             << "waited in vain for the window manager to iconify the window";
       }},
      back_maximized("another client maps it", [](changes_session& t) { t.map_by_other(); }), maximize_area_restores}},
    // Written over the window manager's (or nobody's) state: the server still
    // shows the window, and it keeps answering.
    {"wm_state_iconic_written_resized_maximize_area",
     "WM_STATE Iconic written on the shown window by another client, resized, its maximize area", anywhere,
     {property_written("another client writes WM_STATE Iconic", "WM_STATE", "WM_STATE", {IconicState, None}),
      resize_by_other(350, 250), our_maximize}},
    {"net_wm_state_hidden_written_resized_maximize_area",
     "_NET_WM_STATE_HIDDEN written on the shown window by another client, resized, its maximize area", anywhere,
     {{"another client writes _NET_WM_STATE_HIDDEN",
       [](changes_session& t) {
         // property_written needs t.atom for its value, which exists only on the running session.
         // The step is therefore built inside this one and run at once, with an empty name.
         property_written("", "_NET_WM_STATE", "ATOM", {t.atom("_NET_WM_STATE_HIDDEN")}).act(t);
       }},
      resize_by_other(350, 250), our_maximize}},
    {"maximize_and_minimize_ignored_then_keys", "maximize and minimize that the window manager ignores, then keys without a click",
     tiles,
     {{"_NET_WM_STATE add maximized", [](changes_session& t) { EXPECT_EQ(t.maximize_request(), ""); }}, iconify_request,
      our_maximize, our_minimize,
      {"R typed, no click", [](changes_session& t) {
         // No click first: with the maximize and minimize refused, the window must have kept the
         // keys.
         xtest_tap(t.other, XK_r);
         EXPECT_TRUE(t.wait_for([&] { return KeyPressed("R"); })) << "a key typed reaches the window without a click";
         // The refused requests must leave no trace in Win32: neither zoomed nor iconic.
         EXPECT_FALSE(IsZoomed(t.handle));
         EXPECT_FALSE(IsIconic(t.handle));
       }}}},
    // Whether the window manager (or, without one, the layer) grants it, the
    // layer reports the window active only with the X focus.
    {"activation_by_program", "the program asks for the focus while another client's window has it", anywhere,
     joined({activation_by_program("SetFocus of the window", [](changes_session& t) { SetFocus(t.handle); }),
             activation_by_program("ShowWindow SW_SHOW", [](changes_session& t) { ShowWindow(t.handle, SW_SHOW); })})},
    {"caption_band_drag", "the caption band dragged by (120, 80)", anywhere, {caption_drag}},
    {"caption_drag_strip_drag_minimize_area", "the caption band dragged, the right strip dragged, its minimize area, mapped",
     anywhere, {caption_drag, right_strip_drag, our_minimize, map_by_other}},
    {"maximize_area_twice", "its own maximize area twice", anywhere, {maximize_area_toggles, maximize_area_toggles}},
    {"hidden_shown_maximized", "hidden, then shown maximized by the program", anywhere,
     {shown_from_hidden("SW_SHOWMAXIMIZED", SW_SHOWMAXIMIZED)}},
    {"hidden_shown_minimized_then_mapped", "hidden, then shown minimized by the program, then mapped", anywhere,
     {shown_from_hidden("SW_SHOWMINIMIZED", SW_SHOWMINIMIZED), map_by_other}},
    // Markings written over the window manager's (or nobody's): the window is
    // shown and focused, and presses reach it at once.
    {"wm_state_iconic_written_then_press", "WM_STATE Iconic written on the shown, focused window, then a press", anywhere,
     {property_written("another client writes WM_STATE Iconic", "WM_STATE", "WM_STATE", {IconicState, None}),
      press_and_key}},
    {"net_wm_state_hidden_written_then_press", "_NET_WM_STATE_HIDDEN written on the shown, focused window, then a press",
     anywhere,
     {{"another client writes _NET_WM_STATE_HIDDEN",
       [](changes_session& t) {
         // Built at run time for the same reason as the other _NET_WM_STATE_HIDDEN row.
         property_written("", "_NET_WM_STATE", "ATOM", {t.atom("_NET_WM_STATE_HIDDEN")}).act(t);
       }},
      press_and_key, maximize_area_toggles, maximize_area_toggles}},
    {"first_press_after_focused_window_unmapped", "another client's window takes the focus and goes, then the first press",
     anywhere, {focused_window_unmapped, press_and_key}},
    {"first_press_after_maximize_and_pointer_root", "maximized, the focus to PointerRoot, then the first press", anywhere,
     {our_maximize_if_it_can,
      focus_to("focus to PointerRoot", false, [](changes_session&) -> Window { return PointerRoot; }), press_and_key}},
    {"maximize_restore_in_a_row", "SW_MAXIMIZE, SW_RESTORE with no pump between", anywhere,
     {calls_in_a_row("SW_MAXIMIZE, SW_RESTORE", {SW_MAXIMIZE, SW_RESTORE})}},
    {"minimize_restore_in_a_row", "SW_MINIMIZE, SW_RESTORE with no pump between", anywhere,
     {calls_in_a_row("SW_MINIMIZE, SW_RESTORE", {SW_MINIMIZE, SW_RESTORE})}},
    {"maximize_minimize_restore_restore_in_a_row", "SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE, SW_RESTORE with no pump between",
     anywhere,
     {calls_in_a_row("SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE, SW_RESTORE", {SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE, SW_RESTORE})}},
    {"maximize_restore_in_a_row_while_maximized", "maximized, then SW_RESTORE, SW_MAXIMIZE, SW_RESTORE with no pump between",
     anywhere,
     {our_maximize_if_it_can,
      calls_in_a_row("SW_RESTORE, SW_MAXIMIZE, SW_RESTORE", {SW_RESTORE, SW_MAXIMIZE, SW_RESTORE})}},
    {"restore_restore_maximize_minimize_in_a_row",
     "SW_RESTORE, SW_RESTORE, SW_MAXIMIZE, SW_MINIMIZE with no pump between, then SW_RESTORE", unmanaged_display,
     {{"SW_RESTORE, SW_RESTORE, SW_MAXIMIZE, SW_MINIMIZE",
       [](changes_session& t) {
         // Four ShowWindow calls with no pump, ending in SW_MINIMIZE.
         for (const int command : {SW_RESTORE, SW_RESTORE, SW_MAXIMIZE, SW_MINIMIZE}) ShowWindow(t.handle, command);
         // The window must go out of sight on the server, as the last call asked.
         EXPECT_TRUE(t.wait_server([](const server_view& v) { return v.map_state != IsViewable; }))
             << "waited in vain for the window to go out of sight";
         // One turn so Win32 catches up with the server before IsIconic is asked.
         t.let_it_act();
         // Minimized last, so IsIconic must hold.
         EXPECT_TRUE(IsIconic(t.handle)) << "minimized last, yet not IsIconic";
       }},
      restore_by_program,
      {"maximized again", [](changes_session& t) { EXPECT_TRUE(IsZoomed(t.handle)) << "minimized from maximized"; }}}},
    {"reparented_and_back", "reparented into another client's window and back", unmanaged_display,
     {{"into another client's window", [](changes_session& t) { t.reparent_into_foreign(); }},
      {"back to the root", [](changes_session& t) { t.reparent_to_root(150, 160); }}}},
};

// A window manager of the row's own starts, or ends.
step own_window_manager_starts(const window_manager_kind& kind) {
  // `kind` is captured by reference, so it must outlive the row. The rows here pass kinds returned
  // by reference from known_window_managers and window_manager_named.
  return {kind.name, [&kind](changes_session& t) { ASSERT_EQ(t.start_window_manager(kind), ""); }};
}
// SIGTERM lets the manager end in its own way, unlike the rows that kill it with SIGKILL.
const step own_window_manager_ends{"the window manager ends (SIGTERM)",
                                   [](changes_session& t) { EXPECT_EQ(t.stop_window_manager(SIGTERM), ""); }};

// Each window manager ends, or another takes its place, while the window is
// shown, maximized or minimized; the window's own areas then act on what the
// server shows, and presses reach it. What a window manager left on the
// window is no longer its word.
std::vector<change_row> window_manager_change_rows() {
  // The rows that need particular window managers, built from the known list. Each row records its
  // manager as own_kind, so the test body runs it under that manager whatever the stage
  // configures.
  std::vector<change_row> out;
  // Five rows for each known manager except the scripted variants.
  for (const window_manager_kind& kind : known_window_managers()) {
    // rfind with start 0 tests for the prefix: "scripted-axis" is skipped here while "scripted"
    // itself is kept.
    if (std::string(kind.name).rfind("scripted-", 0) == 0) continue;  // variants of "scripted", below
    // The replacing manager: openbox replaces twm, and twm replaces any other.
    const window_manager_kind& next = *window_manager_named(std::string(kind.name) == "twm" ? "openbox" : "twm");
    // Kind names go unchanged into ids, unlike the scripted loops below, which replace '-'.
    const std::string id = kind.name, name = kind.name;
    // The manager is started, the window activated, and maximized where it can be. The manager
    // ends, and the window's own areas, a minimize, a map and a press follow with no manager.
    out.push_back({id + "_ends_then_own_areas", name + " ends, then its own areas and a press", unmanaged_display,
                   {own_window_manager_starts(kind), click_to_activate, our_maximize_if_it_can, own_window_manager_ends,
                    maximize_area_toggles, maximize_area_toggles, our_minimize, map_by_other, press_and_key},
                   &kind});
    // Like the row above, but a second manager starts after the first ends, before the toggles.
    out.push_back({id + "_replaced_while_maximized", name + " replaced by " + next.name + " while maximized", unmanaged_display,
                   {own_window_manager_starts(kind), click_to_activate, our_maximize_if_it_can, own_window_manager_ends,
                    own_window_manager_starts(next), maximize_area_toggles, maximize_area_toggles, press_and_key},
                   &kind});
    // Maximized with no manager, then the manager takes the window over. The toggles act on what
    // it made of it.
    out.push_back({id + "_starts_while_maximized", name + " starts while the window is maximized", unmanaged_display,
                   {our_maximize, own_window_manager_starts(kind), maximize_area_toggles, maximize_area_toggles,
                    press_and_key},
                   &kind});
    // Minimized from maximized with no manager, so the manager takes over an iconic window that
    // was maximized.
    out.push_back({id + "_starts_while_minimized_from_maximized",
                   name + " starts while the window is minimized from maximized, then it is restored",
                   unmanaged_display,
                   {our_maximize, our_minimize, own_window_manager_starts(kind), restore_by_program,
                    maximize_area_toggles, press_and_key},
                   &kind});
    // The only row of the five that needs the kind to iconify, since the minimize must hold across
    // the change of manager.
    out.push_back({id + "_replaced_while_minimized", name + " replaced by " + next.name + " while minimized",
                   unmanaged_display | iconifies,
                   {own_window_manager_starts(kind), click_to_activate, our_minimize, own_window_manager_ends,
                    own_window_manager_starts(next), map_by_other, press_and_key, maximize_area_toggles, maximize_area_toggles},
                   &kind});
  }
  // The window manager's ways of answering, each from the scripted one: one
  // report per change, its final size; requests refused leave no trace.
  for (const char* name : {"scripted", "scripted-axis", "scripted-silent"}) {
    // The scripted variants, each with one row checking one WM_SIZE per change through
    // one_size_per_change.
    const window_manager_kind& kind = *window_manager_named(name);
    std::string id = name;
    // '-' in names like "scripted-axis" becomes '_' in the id, since gtest allows only letters,
    // digits and underscores in parameter names.
    std::replace(id.begin(), id.end(), '-', '_');
    // The maximize, its restore through the maximize area, and the restore after a minimize are
    // each wrapped. The minimize is not, since one_size_per_change checks no size of an iconic
    // window.
    out.push_back({id + "_one_report_per_change", std::string(name) + ": one report per change",
                   unmanaged_display,
                   {own_window_manager_starts(kind), click_to_activate,
                    one_size_per_change({"its own maximize area", [](changes_session& t) { EXPECT_EQ(t.own_maximize(), ""); }}),
                    one_size_per_change(maximize_area_restores), our_minimize,
                    one_size_per_change(restore_by_program), press_and_key},
                   &kind});
  }
  // Window managers that list _NET_WM_STATE but never write a maximize into
  // it: the maximized marking the layer wrote when handing the window over, or
  // when showing it maximized, is not theirs. Resized by another client, the
  // window is normal.
  for (const char* name : {"fvwm", "scripted-silent"}) {
    // The two managers whose rows check a maximized marking they did not write: resized by another
    // client, the window must be normal.
    const window_manager_kind& kind = *window_manager_named(name);
    std::string id = name;
    std::replace(id.begin(), id.end(), '-', '_');
    // Maximized before the manager starts, then another client resizes the window.
    out.push_back({id + "_starts_while_maximized_then_resized",
                   std::string(name) + " starts while the window is maximized, then another client resizes it",
                   unmanaged_display,
                   {our_maximize, own_window_manager_starts(kind), resize_by_other(500, 400), press_and_key},
                   &kind});
    // Shown maximized from hidden under the manager, then resized.
    out.push_back({id + "_hidden_shown_maximized_then_resized",
                   std::string(name) + ": a hidden window shown maximized, then another client resizes it",
                   unmanaged_display,
                   {own_window_manager_starts(kind), shown_from_hidden("SW_SHOWMAXIMIZED", SW_SHOWMAXIMIZED),
                    resize_by_other(500, 400), press_and_key},
                   &kind});
  }
  // A window manager that starts while the window is maximized, and has it
  // iconified for another client before the program looks: restored, the
  // window is maximized by the window manager, as it marks it.
  for (const char* name : {"openbox", "fluxbox", "twm"}) {
    // The start and the iconify are sent while the program does not pump. Only a sleep runs
    // between polls.
    const window_manager_kind& kind = *window_manager_named(name);
    out.push_back({std::string(name) + "_starts_and_iconifies_while_maximized",
                   std::string(name) + " starts while the window is maximized and iconifies it before the program pumps",
                   unmanaged_display,
                   {our_maximize,
                    {"the window manager starts, then WM_CHANGE_STATE IconicState, with no pump",
                     [&kind](changes_session& t) {
                       // Started directly through the manager with the row's kind.
                       ASSERT_TRUE(t.manager.start(kind)) << kind.name << " did not start";
                       // Sleeps 10 ms between polls instead of letting the layer act, so the
                       // program sees none of this until later.
                       const auto no_pump = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
                       // The manager must have taken the window into a frame (parent no longer the
                       // root) and shown it. Under an EWMH kind it must also have set its check
                       // window.
                       ASSERT_TRUE(wait_until(
                           [&] {
                             const server_view v = t.read_server();
                             return x11_window_manager_running(t.other) && (!kind.ewmh || v.wm_check) && v.parent != t.root &&
                                    v.map_state == IsViewable;
                           },
                           no_pump, 10))
                           << kind.name << " did not take the window into a frame";
                       // The iconify request goes out on the other connection as soon as the frame
                       // exists.
                       t.send_iconify();
                       XSync(t.other, False);
                       // Again without a pump: the window must be iconic on the server before the
                       // program looks.
                       ASSERT_TRUE(wait_until(
                           [&] {
                             const server_view v = t.read_server();
                             return v.wm_state == IconicState && v.map_state != IsViewable;
                           },
                           no_pump, 10))
                           << kind.name << " did not iconify the window";
                     }},
                    restore_by_program, maximize_area_toggles, maximize_area_toggles, press_and_key},
                   &kind});
  }
  // One row of its own: evilwm is killed while the window is maximized, then the monitors change
  // under quick presses.
  const window_manager_kind& evilwm = *window_manager_named("evilwm");
  out.push_back({"evilwm_killed_while_maximized_then_monitors_change",
                 "evilwm is killed while the window is maximized, then the monitors change under quick presses",
                 unmanaged_display,
                 {own_window_manager_starts(evilwm), click_to_activate, our_maximize,
                  {"evilwm is killed", [](changes_session& t) { EXPECT_EQ(t.stop_window_manager(SIGKILL), ""); }},
                  monitors_change_under_quick_presses, maximize_area_toggles, maximize_area_toggles, press_and_key},
                 &evilwm});
  // scripted-refuse: three rows in which a manager that refuses takes over a maximized or
  // minimized window, or is asked to show a hidden one.
  const window_manager_kind& refusing = *window_manager_named("scripted-refuse");
  // Minimized from maximized before it starts, then restored by the program.
  out.push_back({"scripted_refuse_starts_while_minimized_from_maximized",
                 "scripted-refuse starts while the window is minimized from maximized, then it is restored",
                 unmanaged_display,
                 {our_maximize, our_minimize, own_window_manager_starts(refusing), restore_by_program,
                  maximize_area_toggles, press_and_key},
                 &refusing});
  out.push_back({"scripted_refuse_starts_while_maximized", "scripted-refuse starts while the window is maximized",
                 unmanaged_display,
                 {our_maximize, own_window_manager_starts(refusing), maximize_area_toggles, press_and_key},
                 &refusing});
  // Both show commands from hidden under the refusing manager. shown_from_hidden checks that the
  // window was never told a refused state.
  out.push_back({"scripted_refuse_hidden_shown_maximized_and_minimized",
                 "scripted-refuse: a hidden window shown maximized, then minimized", unmanaged_display,
                 {own_window_manager_starts(refusing), shown_from_hidden("SW_SHOWMAXIMIZED", SW_SHOWMAXIMIZED),
                  shown_from_hidden("SW_SHOWMINIMIZED", SW_SHOWMINIMIZED), press_and_key},
                 &refusing});
  // Returned by value. The second instantiation takes these rows through ValuesIn.
  return out;
}

// One row in the child process. The session starts, the window opens, each step runs in its own
// bracket, and a last click checks that the window takes keys.
void run_row(const change_row& row) {
  // Every failure in the row carries the row's readable name.
  SCOPED_TRACE(row.name);
  changes_session t;
  t.start();
  // A fatal failure while starting ends the row before a window exists. finish is not called then.
  if (testing::Test::HasFatalFailure()) return;
  t.open();
  if (testing::Test::HasFatalFailure()) return;
  // Each step: begin, act, stop on a fatal failure, settle, end under its name. A step's messages
  // are checked only through settle and end_step.
  for (const step& s : row.steps) {
    t.begin_step();
    s.act(t);
    // An ASSERT that failed inside the step stops the row here, before settle, so no later step
    // runs on a broken state.
    if (testing::Test::HasFatalFailure()) return;
    // Settle must answer empty. A non-empty answer is reported with the step's name but does not
    // stop the row.
    EXPECT_EQ(t.settle(), "") << "after: " << s.what;
    t.end_step(s.what);
  }
  // The final click runs only if the window is mapped and viewable at the end. A row ending
  // minimized or hidden skips it.
  if (t.read_server().map_state == IsViewable) {
    t.begin_step();
    EXPECT_EQ(t.click_takes_keys(), "") << "after the row's changes";
    EXPECT_EQ(t.settle(), "") << "after the click";
    t.end_step("the click after the row's changes");
  }
  // Reached only when no fatal failure returned early.
  t.finish();
}

}  // namespace

// Decides in the parent whether the row can run here and under which manager, then runs it in a
// child process and turns the child's outcome into this test's result.
TEST_P(changed_by_others, the_layer_keeps_showing_what_the_server_shows) {
  const change_row& row = GetParam();
  // Held for the whole test, including the child run.
  const display_hold hold;
  bool reachable = false;
  // `reachable` is set through the reference: false means no X server answered.
  const bool managed = window_manager_on_display(reachable);
  if (!reachable) GTEST_SKIP() << "no X server (DISPLAY)";
  // A row that starts or plays a manager itself cannot run on a display that is already managed.
  if (managed && (row.needs & unmanaged_display)) GTEST_SKIP() << "starts a window manager of its own";
  // The kind: the row's own if it has one; else the configured manager when the display is managed
  // or the row needs either kind of display; else none. A row needing only `maximizes` on an
  // unmanaged display gets no_window_manager().
  const window_manager_kind& kind = row.own_kind ? *row.own_kind
                                    : managed || (row.needs & (under_a_window_manager | unmanaged_display))
                                        ? configured_window_manager()
                                        : no_window_manager();
  // Example: that same row with no_window_manager lacking maximizing is skipped with "… lacks
  // maximizing".
  const std::string lacks = lacking(row.needs, kind);
  if (!lacks.empty()) GTEST_SKIP() << kind.name << " lacks " << lacks;
  // The row runs in its own process, so a crash or hang there ends in a failure here instead of
  // ending the whole test binary. The child's int argument is unused.
  const child_outcome outcome = run_in_child([&](int) { run_row(row); }, 180);
  // Each outcome maps to one result: passed does nothing, skipped skips, and failed, crashed and
  // timed out each add one failure.
  switch (outcome.kind) {
    case child_outcome::passed: break;
    // A skip inside the child becomes a skip here too.
    case child_outcome::skipped: GTEST_SKIP() << "skipped in its process"; break;
    case child_outcome::failed: ADD_FAILURE() << "the row failed in its process (its failures above)"; break;
    // For a crash, the status holds the signal that ended the process.
    case child_outcome::crashed: ADD_FAILURE() << "the row's process ended by signal " << outcome.status; break;
    case child_outcome::timed_out: ADD_FAILURE() << "the row's process ran out of time and was killed"; break;
  }
}

// The fixed table, one case per row named by its id.
INSTANTIATE_TEST_SUITE_P(rows, changed_by_others, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<change_row>& info) { return info.param.id; });
// The generated rows, built once when the instantiation registers.
INSTANTIATE_TEST_SUITE_P(window_managers, changed_by_others, testing::ValuesIn(window_manager_change_rows()),
                         [](const testing::TestParamInfo<change_row>& info) { return info.param.id; });

// The checker of the steps' messages, on sequences a faulty layer would send.
TEST(step_message_checks, find_the_states_and_orders_neither_the_server_nor_windows_shows) {
  // -32000, -32000 is the place Win32 gives a minimized window. A WM_MOVE there marks a minimize.
  const LPARAM iconic = MAKELPARAM(-32000, -32000);
  // Any place on the screen stands for a shown window.
  const LPARAM shown = MAKELPARAM(64, 64);
  const LPARAM size = MAKELPARAM(window_width, window_height);
  // The minimized WM_SIZE carries no size, only SIZE_MINIMIZED.
  const procedure_message minimized_size{WM_SIZE, SIZE_MINIMIZED, 0, 0};
  const procedure_message restored_size{WM_SIZE, SIZE_RESTORED, size, 0};
  // A maximized WM_SIZE with a size larger than the window's own.
  const procedure_message maximized_size{WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1280, 1024), 0};
  const procedure_message to_iconic{WM_MOVE, 0, iconic, 0};
  const procedure_message to_shown{WM_MOVE, 0, shown, 0};
  const procedure_message kill_focus{WM_KILLFOCUS, 0, 0, 0};
  const procedure_message query_open{WM_QUERYOPEN, 0, 0, 0};
  const procedure_message show{WM_SHOWWINDOW, TRUE, 0, 0};
  const layer_state normal{true, false, false, false};
  const layer_state focused{true, false, false, true};
  const layer_state minimized{true, true, false, false};
  const layer_state maximized{true, false, true, false};
  const layer_state hidden{false, false, false, false};
  // A cheap table: each case gives messages, the state before and after, and an expected fault.
  const struct {
    const char* what;
    std::vector<procedure_message> messages;
    layer_state before, after;
    // Only a part of the fault text is expected, matched by find, so message_faults can phrase the
    // whole more fully.
    const char* fault;  // a part of the fault's description, null for none
  } cases[] = {
      {"a minimize", {to_iconic, minimized_size}, normal, minimized, nullptr},
      {"a restore inside a minimize", {to_shown, restored_size, to_iconic, minimized_size}, minimized, minimized,
       "takes a state again"},
      {"a minimize inside a maximize", {to_iconic, minimized_size, maximized_size}, maximized, maximized,
       "takes a state again"},
      {"a restore and a resize", {to_shown, restored_size, restored_size}, minimized, normal, nullptr},
      {"WM_QUERYOPEN while it stays minimized", {query_open}, minimized, minimized, "WM_QUERYOPEN"},
      {"WM_QUERYOPEN of a restore", {query_open, to_shown, restored_size}, minimized, normal, nullptr},
      {"the iconic place without the minimized size", {to_iconic, restored_size}, normal, normal, "WM_MOVE(-32000"},
      {"the minimized size at a shown place", {to_shown, minimized_size}, normal, minimized, "WM_SIZE(minimized) after"},
      {"a hidden window's size before it is shown", {restored_size, show}, hidden, normal, "before WM_SHOWWINDOW"},
      {"a hidden window shown, then its size", {show, restored_size}, hidden, normal, nullptr},
      {"a minimize that keeps the focus", {to_iconic, minimized_size, kill_focus}, focused, minimized, "WM_KILLFOCUS"},
      {"a minimize after the focus went", {kill_focus, to_iconic, minimized_size}, focused, minimized, nullptr},
  };
  // Each case goes through message_faults with its states.
  for (const auto& c : cases) {
    // Empty when the checker finds nothing to object to.
    const std::string faults = message_faults(c.messages, c.before, c.after);
    // A case with a fault needs that text somewhere in the answer. A case without one needs an
    // empty answer, so the checker must not object to correct sequences either.
    if (c.fault)
      EXPECT_NE(faults.find(c.fault), std::string::npos) << c.what << ": " << describe(c.messages) << " gives \"" << faults << "\"";
    else
      EXPECT_EQ(faults, "") << c.what << ": " << describe(c.messages);
  }
}
