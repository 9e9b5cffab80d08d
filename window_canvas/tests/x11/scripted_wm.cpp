// A small window manager for the x11 tests whose behaviour the command line
// sets: frames, delays between a request and its effects, requests it refuses.
// It keeps to ICCCM and a subset of EWMH; see usage() for the options.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/select.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The behaviour the command line picks, defaults included. Delays are in milliseconds, and a delay
// of 0 makes its effect happen inside the handler of the request. Without --frames the manager
// reparents each client into one frame. silent only stops the writing of _NET_WM_STATE, and
// exit_after of -1 means the manager never ends by itself.
struct options {
  bool replace = false;
  int frames = 1;
  bool ewmh = true;
  bool net_state = true;  // _NET_WM_STATE supported, honoured and written
  int property_delay = 0;
  int configure_delay = 0;
  int axis_by_axis = -1;  // ms from the vertical step to the horizontal; -1: one step
  bool silent = false;
  bool refuse_maximize = false, refuse_iconify = false, refuse_activate = false, refuse_configure = false;
  int exit_after = -1;
};

// Printed after the error when the options do not parse; main then exits with status 2.
const char* usage() {
  return "usage: quon_scripted_wm [--replace] [--frames 0|1|2] [--ewmh|--no-ewmh] [--no-state]\n"
         "  [--property-delay MS] [--configure-delay MS] [--axis-by-axis MS] [--silent]\n"
         "  [--refuse maximize,iconify,activate,configure] [--exit-after MS]\n";
}

// Digits only, at most nine of them, so that the value fits in an int: "999999999" is the largest.
// An empty string, a sign or a tenth digit gives nullopt, which the caller turns into an error.
std::optional<int> parse_ms(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return value;
}

// Accepts "--name value" and "--name=value".
std::optional<options> parse_options(int argc, char** argv, std::string& error) {
  // The first error ends the parse, and the error string says which option failed; a later option
  // is never read then.
  options opts;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> inline_value;
    // "--frames=2" splits into the name "--frames" and the value "2". A flag that takes no value
    // keeps whatever follows its "=" unread.
    if (auto eq = arg.find('='); eq != std::string_view::npos) {
      inline_value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    // An inline value wins; otherwise the next argument is taken as the value and skipped by the
    // loop. For "--configure-delay 200", i moves past "200".
    auto value = [&]() -> std::optional<std::string_view> {
      if (inline_value) return inline_value;
      if (i + 1 < argc) return std::string_view(argv[++i]);
      return std::nullopt;
    };
    // Writes out only on a valid count, so a bad value leaves the default in place beside the
    // error.
    auto ms_value = [&](int& out) {
      auto text = value();
      auto ms = text ? parse_ms(*text) : std::nullopt;
      if (!ms) error = std::string(arg) + " needs a count of milliseconds";
      else out = *ms;
    };
    if (arg == "--replace") opts.replace = true;
    else if (arg == "--ewmh") opts.ewmh = true;
    else if (arg == "--no-ewmh") opts.ewmh = false;
    else if (arg == "--no-state") opts.net_state = false;
    else if (arg == "--silent") opts.silent = true;
    else if (arg == "--property-delay") ms_value(opts.property_delay);
    else if (arg == "--configure-delay") ms_value(opts.configure_delay);
    else if (arg == "--axis-by-axis") ms_value(opts.axis_by_axis);
    else if (arg == "--exit-after") ms_value(opts.exit_after);
    else if (arg == "--frames") {
      // A missing value is nullopt, which matches none of the three strings and so becomes the
      // error.
      auto text = value();
      if (text == "0" || text == "1" || text == "2") opts.frames = (*text)[0] - '0';
      else error = "--frames takes 0, 1 or 2";
    } else if (arg == "--refuse") {
      // A comma-separated list: "maximize,activate" sets two refusals. An unknown item sets the
      // error but the rest of the list is still read, and the loop below ends the parse
      // afterwards.
      auto list = value().value_or("");
      if (list.empty()) error = "--refuse needs a list";
      while (!list.empty()) {
        auto comma = list.find(',');
        auto item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (item == "maximize") opts.refuse_maximize = true;
        else if (item == "iconify") opts.refuse_iconify = true;
        else if (item == "activate") opts.refuse_activate = true;
        else if (item == "configure") opts.refuse_configure = true;
        else error = "--refuse: unknown request " + std::string(item);
      }
    } else error = "unknown option " + std::string(arg);
    if (!error.empty()) return std::nullopt;
  }
  return opts;
}

// The attribute lets the compiler check the format string against its arguments.
void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Each line goes to stderr with a local wall-clock stamp to the millisecond, for example
// "14:03:07.250 swm: focus 0x1a00003".
void log_line(const char* format, ...) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  std::fprintf(stderr, "%02d:%02d:%02d.%03ld swm: ", local.tm_hour, local.tm_min, local.tm_sec,
               now.tv_nsec / 1000000);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

// Windows vanish under a window manager at any time: an error is logged and
// the manager goes on.
int last_error_code = 0;
// Set around probes whose failure is expected: the error is then recorded in last_error_code
// without being logged.
bool quiet_errors = false;

// Returning keeps the connection open: Xlib's default handler would exit the process on the first
// error.
int on_x_error(Display* display, XErrorEvent* error) {
  last_error_code = error->error_code;
  if (!quiet_errors) {
    char text[96];
    XGetErrorText(display, error->error_code, text, sizeof text);
    log_line("X error %s (request %d.%d, resource 0x%lx)", text, error->request_code, error->minor_code,
             error->resourceid);
  }
  return 0;
}

// A pipe that turns a signal into a readable byte, so that run's select wakes up and the loop ends
// between events rather than inside an Xlib call.
int signal_pipe[2] = {-1, -1};

// Only write is called here, which may be used in a signal handler. The pipe is non-blocking, so a
// full pipe drops the byte instead of blocking the handler.
void on_signal(int) {
  char byte = 1;
  [[maybe_unused]] auto written = write(signal_pipe[1], &byte, 1);
}

// w and h start at 1 because X rejects windows of size 0.
struct geometry {
  int x = 0, y = 0, w = 1, h = 1;
};

// The manager's record of one client, kept in clients_ under the client's own window id.
struct managed_client {
  Window win = None;
  Window outer = None;  // the outermost frame, or the client itself without frames
  Window inner = None;  // the inner frame with --frames 2
  geometry now;         // the client's outer corner on the root and its size
  geometry saved;       // what a restore goes back to
  // Where the maximize or restore last asked takes it, while its effects are
  // delayed: a maximize asked meanwhile saves that, not the size on the way.
  std::optional<geometry> heading;
  int border = 0, original_border = 0;
  bool maximized = false, iconic = false;  // as last asked; the effects may follow later
  // Each unmap the manager causes makes the server send one real UnmapNotify. on_unmap uses this
  // count up first, so that only the rest are read as the client withdrawing.
  int own_unmaps = 0;                      // UnmapNotify events the manager caused
};

class window_manager {
 public:
  // start must succeed before run is called: it takes WM_S0 and the root's redirect, and it adopts
  // windows that are already there.
  window_manager(Display* display, const options& opts) : dpy_(display), opts_(opts) {}

  bool start();
  int run();

 private:
  using clock = std::chrono::steady_clock;

  // Client offsets inside the outer frame and the frame's size beyond the client.
  int left() const { return opts_.frames == 1 ? 2 : opts_.frames == 2 ? 5 : 0; }
  // With --frames 1 the client sits at (2, 20) inside its frame. With --frames 2 it sits at (3, 3)
  // inside the inner frame, which sits at (2, 20) inside the outer one, giving (5, 23).
  int top() const { return opts_.frames == 1 ? 20 : opts_.frames == 2 ? 23 : 0; }
  // The outer frame's size beyond the client. With one frame a 400 x 300 client has a 404 x 322
  // frame. With two frames the inner one is 406 x 306 and the outer 410 x 328, which leaves 2
  // pixels on the right and at the bottom.
  int extra_w() const { return opts_.frames == 1 ? 4 : opts_.frames == 2 ? 10 : 0; }
  int extra_h() const { return opts_.frames == 1 ? 22 : opts_.frames == 2 ? 28 : 0; }
  // --silent still honours _NET_WM_STATE requests but never writes the property.
  bool writes_net_state() const { return opts_.ewmh && opts_.net_state && !opts_.silent; }

  // Timers with equal times run in the order they were scheduled, since a multimap adds an equal
  // key after the ones already there.
  void schedule(int ms, std::function<void()> action);
  void schedule_for(Window win, int ms, std::function<void(managed_client&)> action);
  // A pointer into the map stays valid until that client is erased; other clients coming and going
  // do not move it.
  managed_client* find(Window win);

  Time server_time();
  bool take_redirect();
  void wait_for_destroy(Window win, clock::time_point deadline);
  void set_up_ewmh();
  void adopt_existing();

  long wm_state_of(Window win);
  std::vector<Atom> net_state_of(Window win);
  void set_wm_state(Window win, long state);
  void schedule_net_state(managed_client& c);
  void send_configure_notify(const managed_client& c);
  void place(managed_client& c);
  void unmap_client(managed_client& c);

  void manage(Window win, const XWindowAttributes& attributes, bool iconic);
  void release(Window win, bool destroyed);
  bool has_focus(const managed_client& c);
  void focus(managed_client& c);
  void focus_pointer_root();
  void set_active(Window win);
  Window client_containing(Window win);

  void request_maximize(managed_client& c, bool maximize);
  // A delayed maximize or restore carried out: nothing heads elsewhere now.
  void settled(managed_client& c, const geometry& target);
  void request_iconify(managed_client& c);
  void request_show(managed_client& c);
  void activate(managed_client& c);

  void handle(XEvent& event);
  void on_map_request(const XMapRequestEvent& request);
  void on_configure_request(const XConfigureRequestEvent& request);
  void on_client_message(const XClientMessageEvent& message);
  void on_unmap(const XUnmapEvent& unmap);

  Display* dpy_;
  options opts_;
  Window root_ = None, wm_window_ = None;
  int screen_w_ = 0, screen_h_ = 0;
  Window active_ = None;
  bool running_ = true;
  // Keyed by the client window, never by a frame. find and client_containing depend on that.
  std::map<Window, managed_client> clients_;
  // Due actions ordered by time; run fires them between batches of events.
  std::multimap<clock::time_point, std::function<void()>> timers_;

  Atom wm_state_, wm_change_state_, wm_s0_, manager_, utf8_string_, timestamp_;
  Atom net_supported_, net_check_, net_wm_name_, net_active_, net_wm_state_, net_hidden_, net_max_vert_,
      net_max_horz_, net_workarea_;
};

// A zero or negative delay runs the action at once, before the caller goes on.
void window_manager::schedule(int ms, std::function<void()> action) {
  if (ms <= 0) action();
  else timers_.emplace(clock::now() + std::chrono::milliseconds(ms), std::move(action));
}

// The client may be gone when the time comes: then nothing is done.
void window_manager::schedule_for(Window win, int ms, std::function<void(managed_client&)> action) {
  // Only the window id is captured, not the record, so a client released before the timer fires is
  // looked up and not found.
  schedule(ms, [this, win, action = std::move(action)] {
    if (auto* c = find(win)) action(*c);
  });
}

managed_client* window_manager::find(Window win) {
  auto it = clients_.find(win);
  return it == clients_.end() ? nullptr : &it->second;
}

// A server time stamp from a zero-length property append, as ICCCM asks for
// the selection instead of CurrentTime.
Time window_manager::server_time() {
  // Appending zero bytes changes nothing but still makes the server send a PropertyNotify, and
  // that event carries the server's current time.
  XChangeProperty(dpy_, wm_window_, timestamp_, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
  XEvent event;
  // Blocks until that event arrives, since wm_window_ selects PropertyChangeMask. Other events
  // stay queued for run.
  XWindowEvent(dpy_, wm_window_, PropertyChangeMask, &event);
  return event.xproperty.time;
}

// Only one client may select SubstructureRedirectMask on the root; a second one gets BadAccess.
// XSync makes that error arrive before last_error_code is read.
bool window_manager::take_redirect() {
  last_error_code = 0;
  quiet_errors = true;
  XSelectInput(dpy_, root_, SubstructureRedirectMask | SubstructureNotifyMask | PropertyChangeMask);
  XSync(dpy_, False);
  quiet_errors = false;
  return last_error_code == 0;
}

// Events read here other than the old owner's DestroyNotify are dropped. The loop polls every 50
// ms until the deadline.
void window_manager::wait_for_destroy(Window win, clock::time_point deadline) {
  const int fd = ConnectionNumber(dpy_);
  while (clock::now() < deadline) {
    while (XPending(dpy_)) {
      XEvent event;
      XNextEvent(dpy_, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == win) return;
    }
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    timeval tv{0, 50000};
    select(fd + 1, &fds, nullptr, nullptr, &tv);
  }
  log_line("the old owner 0x%lx is still there after 5 s", win);
}

// ICCCM's manager selection in order: intern the atoms, create the owner window, read a time
// stamp, check for an old owner, take WM_S0, wait for the old owner to go, take the redirect, and
// announce with MANAGER.
bool window_manager::start() {
  const int screen = DefaultScreen(dpy_);
  root_ = RootWindow(dpy_, screen);
  screen_w_ = DisplayWidth(dpy_, screen);
  screen_h_ = DisplayHeight(dpy_, screen);

  // names and targets are parallel lists: the nth name fills the nth atom, so both must stay in
  // the same order.
  const char* names[] = {"WM_STATE", "WM_CHANGE_STATE", "WM_S0", "MANAGER", "UTF8_STRING", "_SWM_TIMESTAMP",
                         "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "_NET_ACTIVE_WINDOW",
                         "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_VERT",
                         "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WORKAREA"};
  Atom* targets[] = {&wm_state_,     &wm_change_state_, &wm_s0_,      &manager_,      &utf8_string_,
                     &timestamp_,    &net_supported_,   &net_check_,  &net_wm_name_,  &net_active_,
                     &net_wm_state_, &net_hidden_,      &net_max_vert_, &net_max_horz_, &net_workarea_};
  constexpr int count = sizeof names / sizeof names[0];
  Atom atoms[count];
  // Interns all the atoms in one round trip.
  XInternAtoms(dpy_, const_cast<char**>(names), count, False, atoms);
  for (int i = 0; i < count; ++i) *targets[i] = atoms[i];

  // Selection owner, EWMH check window and time source in one.
  XSetWindowAttributes attributes{};
  // Override-redirect, so that no manager, this one included, takes the window for a client. The
  // position off the screen keeps it out of sight.
  attributes.override_redirect = True;
  attributes.event_mask = PropertyChangeMask;
  wm_window_ = XCreateWindow(dpy_, root_, -100, -100, 1, 1, 0, 0, InputOnly, CopyFromParent,
                             CWOverrideRedirect | CWEventMask, &attributes);
  const Time now = server_time();

  // ICCCM 2.8: a manager owns WM_S0 for screen 0, so an owner means another manager runs.
  Window old_owner = XGetSelectionOwner(dpy_, wm_s0_);
  if (old_owner != None && !opts_.replace) {
    log_line("error: WM_S0 is owned by 0x%lx; another window manager runs (--replace takes over)", old_owner);
    return false;
  }
  // Without --replace the redirect is tried first so that a failure leaves the selection alone.
  if (!opts_.replace && !take_redirect()) {
    log_line("error: another client redirects the root; another window manager runs");
    return false;
  }
  // Selecting StructureNotify on the old owner is how its DestroyNotify reaches wait_for_destroy.
  // If it is already gone the select fails, and there is nothing to wait for.
  if (old_owner != None) {
    last_error_code = 0;
    quiet_errors = true;
    XSelectInput(dpy_, old_owner, StructureNotifyMask);
    XSync(dpy_, False);
    quiet_errors = false;
    if (last_error_code != 0) old_owner = None;
  }
  // The time from server_time is used, not CurrentTime. Reading the owner back shows whether the
  // request took effect.
  XSetSelectionOwner(dpy_, wm_s0_, wm_window_, now);
  if (XGetSelectionOwner(dpy_, wm_s0_) != wm_window_) {
    log_line("error: could not take WM_S0");
    return false;
  }
  log_line("owns WM_S0 (window 0x%lx)", wm_window_);
  // A manager that is being replaced gives up the redirect when it exits. Until then take_redirect
  // keeps failing, so it is retried every 20 ms for up to 5 s in all.
  if (opts_.replace) {
    const auto deadline = clock::now() + std::chrono::seconds(5);
    if (old_owner != None) {
      log_line("waiting for the old owner 0x%lx to go", old_owner);
      wait_for_destroy(old_owner, deadline);
    }
    while (!take_redirect()) {
      if (clock::now() >= deadline) {
        log_line("error: the root is still redirected by another client after 5 s");
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // ICCCM's MANAGER announcement on the root: the time, the selection and the new owner, in that
  // order.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = root_;
  manager.xclient.message_type = manager_;
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = static_cast<long>(now);
  manager.xclient.data.l[1] = static_cast<long>(wm_s0_);
  manager.xclient.data.l[2] = static_cast<long>(wm_window_);
  XSendEvent(dpy_, root_, False, StructureNotifyMask, &manager);

  set_up_ewmh();
  adopt_existing();
  return true;
}

// The check window names itself on both the root and itself, which is how EWMH clients tell that a
// live EWMH manager runs.
void window_manager::set_up_ewmh() {
  if (!opts_.ewmh) {
    // What an EWMH manager before this one left would otherwise still speak for the screen.
    for (Atom atom : {net_check_, net_supported_, net_active_, net_workarea_}) XDeleteProperty(dpy_, root_, atom);
    return;
  }
  XChangeProperty(dpy_, root_, net_check_, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&wm_window_), 1);
  XChangeProperty(dpy_, wm_window_, net_check_, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&wm_window_), 1);
  static const char name[] = "quon_scripted_wm";
  XChangeProperty(dpy_, wm_window_, net_wm_name_, utf8_string_, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
  std::vector<Atom> supported = {net_active_, net_workarea_, net_check_};
  // The state atoms are listed only when _NET_WM_STATE is honoured, so that clients do not send
  // requests this manager would ignore.
  if (opts_.net_state) supported.insert(supported.end(), {net_wm_state_, net_hidden_, net_max_vert_, net_max_horz_});
  XChangeProperty(dpy_, root_, net_supported_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(supported.data()), static_cast<int>(supported.size()));
  // The whole screen, since the manager keeps no panels.
  long workarea[4] = {0, 0, screen_w_, screen_h_};
  XChangeProperty(dpy_, root_, net_workarea_, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(workarea), 4);
  // Written directly because active_ starts as None, and set_active writes only on a change.
  Window none = None;
  XChangeProperty(dpy_, root_, net_active_, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&none),
                  1);
}

// Mapped top-level windows, and unmapped ones an earlier manager left iconic.
void window_manager::adopt_existing() {
  // The server grab keeps windows from appearing or changing between the query and their adoption.
  XGrabServer(dpy_);
  Window root_return, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(dpy_, root_, &root_return, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (children[i] == wm_window_ || !XGetWindowAttributes(dpy_, children[i], &attributes)) continue;
      // Override-redirect windows are never managed, and InputOnly ones cannot be framed.
      if (attributes.override_redirect || attributes.c_class == InputOnly) continue;
      // An unmapped window counts only if an earlier manager left its WM_STATE Iconic. Any other
      // unmapped window is treated as withdrawn.
      if (attributes.map_state == IsViewable) manage(children[i], attributes, false);
      else if (wm_state_of(children[i]) == IconicState) manage(children[i], attributes, true);
    }
    if (children) XFree(children);
  }
  XUngrabServer(dpy_);
  XSync(dpy_, False);
}

// Reads the first of the two fields of WM_STATE. An absent or malformed property counts as
// WithdrawnState.
long window_manager::wm_state_of(Window win) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  long state = WithdrawnState;
  // Xlib returns format-32 data as an array of longs, whatever the size of long.
  if (XGetWindowProperty(dpy_, win, wm_state_, 0, 2, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
          Success &&
      data && format == 32 && n >= 1)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return state;
}

// Reads at most 64 atoms of the list. An absent property gives an empty list.
std::vector<Atom> window_manager::net_state_of(Window win) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::vector<Atom> atoms;
  if (XGetWindowProperty(dpy_, win, net_wm_state_, 0, 64, False, XA_ATOM, &type, &format, &n, &after, &data) ==
          Success &&
      data && format == 32)
    atoms.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + n);
  if (data) XFree(data);
  return atoms;
}

void window_manager::set_wm_state(Window win, long state) {
  // ICCCM's WM_STATE: the state, then the icon window, which this manager never has.
  long data[2] = {state, None};
  XChangeProperty(dpy_, win, wm_state_, wm_state_, 32, PropModeReplace, reinterpret_cast<unsigned char*>(data), 2);
  log_line("0x%lx WM_STATE %s", win, state == NormalState ? "Normal" : "Iconic");
}

// The property as the state was asked now, written when the property delay has passed.
void window_manager::schedule_net_state(managed_client& c) {
  // The atoms are fixed from the state as asked now. A later request schedules its own write after
  // this one, and that write replaces it. Example: maximize then restore with a 200 ms delay
  // writes VERT and HORZ, then deletes the property.
  if (!writes_net_state()) return;
  std::vector<Atom> atoms;
  if (c.maximized) atoms = {net_max_vert_, net_max_horz_};
  if (c.iconic) atoms.push_back(net_hidden_);
  schedule_for(c.win, opts_.property_delay, [this, atoms](managed_client& c) {
    // An empty list deletes the property rather than writing zero atoms.
    if (atoms.empty()) XDeleteProperty(dpy_, c.win, net_wm_state_);
    else
      XChangeProperty(dpy_, c.win, net_wm_state_, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    // The log reads c's flags at the moment of the write, which may already be newer than the
    // atoms written.
    log_line("0x%lx _NET_WM_STATE%s%s%s", c.win, atoms.empty() ? " removed" : "",
             c.maximized ? " maximized" : "", c.iconic ? " hidden" : "");
  });
}

// ICCCM 4.1.5: the client learns its root position from a synthetic event,
// since a move of the frame sends it no real one.
void window_manager::send_configure_notify(const managed_client& c) {
  // The position is the client's own corner on the root, not the frame's.
  XEvent event{};
  XConfigureEvent& n = event.xconfigure;
  n.type = ConfigureNotify;
  n.event = n.window = c.win;
  n.x = c.now.x;
  n.y = c.now.y;
  n.width = c.now.w;
  n.height = c.now.h;
  n.border_width = c.border;
  n.above = None;
  n.override_redirect = False;
  XSendEvent(dpy_, c.win, False, StructureNotifyMask, &event);
}

// Applies c.now. Example with one frame: a client at (100, 100) and 400 x 300 puts the frame at
// (98, 80) and 404 x 322. The synthetic ConfigureNotify follows every placement, even one that
// moves nothing.
void window_manager::place(managed_client& c) {
  const geometry& g = c.now;
  if (opts_.frames == 0) {
    XMoveResizeWindow(dpy_, c.win, g.x, g.y, g.w, g.h);
  } else {
    XMoveResizeWindow(dpy_, c.outer, g.x - left(), g.y - top(), g.w + extra_w(), g.h + extra_h());
    if (c.inner) XResizeWindow(dpy_, c.inner, g.w + 6, g.h + 6);
    XResizeWindow(dpy_, c.win, g.w, g.h);
  }
  send_configure_notify(c);
  log_line("0x%lx placed at %d,%d size %dx%d", c.win, g.x, g.y, g.w, g.h);
}

// Counted only when the server will report it, so a later withdrawal is not taken for ours.
void window_manager::unmap_client(managed_client& c) {
  // An unmap of a window that is already unmapped brings no UnmapNotify; counting it would hide
  // the client's next withdrawal.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(dpy_, c.win, &attributes) && attributes.map_state != IsUnmapped) {
    ++c.own_unmaps;
    XUnmapWindow(dpy_, c.win);
  }
}

// Builds the record, frames and reparents the window, sets WM_STATE, maps the window or keeps it
// unmapped, and focuses it unless it is iconic. The record is stored before the unmap so that
// unmap_client can count on it.
void window_manager::manage(Window win, const XWindowAttributes& attributes, bool iconic) {
  managed_client c;
  c.win = win;
  c.now = {attributes.x, attributes.y, attributes.width, attributes.height};
  c.border = c.original_border = attributes.border_width;
  c.iconic = iconic;
  log_line("manage 0x%lx at %d,%d size %dx%d%s", win, c.now.x, c.now.y, c.now.w, c.now.h, iconic ? " iconic" : "");

  // A maximize the client asked for before it was mapped.
  if (opts_.ewmh && opts_.net_state && !opts_.refuse_maximize) {
    for (Atom atom : net_state_of(win))
      if (atom == net_max_vert_ || atom == net_max_horz_) c.maximized = true;
  }
  // A framed client loses its border, and the maximized size below then leaves room for none.
  if (opts_.frames > 0) c.border = 0;
  if (c.maximized) {
    c.saved = c.now;
    // Example: a 1280 x 1024 screen with one frame puts the client at (2, 20), 1276 x 1002, so
    // that the frame fills the screen.
    c.now = {left(), top(), screen_w_ - extra_w() - 2 * c.border, screen_h_ - extra_h() - 2 * c.border};
  }

  // The save-set puts the client back on the root and maps it when this connection closes.
  XAddToSaveSet(dpy_, win);
  // Focus events from the client let handle keep _NET_ACTIVE_WINDOW in step with the X focus.
  XSelectInput(dpy_, win, FocusChangeMask);
  if (opts_.frames == 0) {
    c.outer = win;
    XMoveResizeWindow(dpy_, win, c.now.x, c.now.y, c.now.w, c.now.h);
  } else {
    XSetWindowAttributes frame{};
    frame.background_pixel = 0x506070;
    // The redirect on the client's parent brings the client's own map and configure requests to
    // this manager again. That is why, with two frames, only the inner one selects it.
    frame.event_mask = SubstructureRedirectMask | SubstructureNotifyMask;  // on the client's parent
    const unsigned long mask = CWBackPixel | CWEventMask;
    const geometry& g = c.now;
    Window parent;
    if (opts_.frames == 1) {
      c.outer = parent = XCreateWindow(dpy_, root_, g.x - left(), g.y - top(), g.w + extra_w(), g.h + extra_h(), 0,
                                       CopyFromParent, InputOutput, CopyFromParent, mask, &frame);
    } else {
      XSetWindowAttributes outer = frame;
      outer.event_mask = 0;
      c.outer = XCreateWindow(dpy_, root_, g.x - left(), g.y - top(), g.w + extra_w(), g.h + extra_h(), 0,
                              CopyFromParent, InputOutput, CopyFromParent, mask, &outer);
      c.inner = parent = XCreateWindow(dpy_, c.outer, 2, 20, g.w + 6, g.h + 6, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, mask, &frame);
      XMapWindow(dpy_, c.inner);
    }
    XSetWindowBorderWidth(dpy_, win, 0);
    // Reparenting a mapped window unmaps it, and the server reports that as a real UnmapNotify.
    if (attributes.map_state != IsUnmapped) ++c.own_unmaps;  // the reparent unmaps it
    XReparentWindow(dpy_, win, parent, opts_.frames == 1 ? 2 : 3, opts_.frames == 1 ? 20 : 3);
    XResizeWindow(dpy_, win, g.w, g.h);
  }
  // A reference to the stored record, not to the local copy; the calls below update the record.
  auto& managed = clients_[win] = c;
  if (iconic) {
    set_wm_state(win, IconicState);
    unmap_client(managed);
  } else {
    set_wm_state(win, NormalState);
    XMapWindow(dpy_, win);
    if (managed.outer != win) XMapWindow(dpy_, managed.outer);
  }
  send_configure_notify(managed);
  if (managed.maximized || managed.iconic) schedule_net_state(managed);
  if (!iconic) focus(managed);
}

// The client withdrew (it unmapped itself) or was destroyed.
void window_manager::release(Window win, bool destroyed) {
  auto it = clients_.find(win);
  if (it == clients_.end()) return;
  // A copy, because erasing the entry destroys the record.
  const managed_client c = it->second;
  clients_.erase(it);
  log_line("release 0x%lx (%s)", win, destroyed ? "destroyed" : "withdrawn");
  const bool was_active = active_ == win;
  // A destroyed window cannot take requests any more. Only a withdrawn one is handed back to the
  // root at its last client position with its first border, and its properties are cleared.
  if (!destroyed) {
    if (c.outer != win) {
      XUnmapWindow(dpy_, c.outer);
      XReparentWindow(dpy_, win, root_, c.now.x, c.now.y);
      XSetWindowBorderWidth(dpy_, win, c.original_border);
    }
    XDeleteProperty(dpy_, win, wm_state_);
    if (opts_.ewmh && opts_.net_state) XDeleteProperty(dpy_, win, net_wm_state_);
    XRemoveFromSaveSet(dpy_, win);
    XSelectInput(dpy_, win, NoEventMask);
  }
  if (c.outer != win) XDestroyWindow(dpy_, c.outer);
  if (was_active) focus_pointer_root();
}

// True when the manager has it as active or when the X focus is inside it. Another client may have
// set the focus without the manager knowing.
bool window_manager::has_focus(const managed_client& c) {
  Window focus;
  int revert;
  XGetInputFocus(dpy_, &focus, &revert);
  return active_ == c.win || client_containing(focus) == c.win;
}

void window_manager::focus(managed_client& c) {
  XWMHints* hints = XGetWMHints(dpy_, c.win);
  // Absent hints, or hints without the input flag, count as taking input. Only an explicit input
  // False keeps the focus away.
  const bool takes_input = !(hints && (hints->flags & InputHint) && !hints->input);
  if (hints) XFree(hints);
  if (!takes_input) {
    log_line("0x%lx not focused: its WM_HINTS input is False", c.win);
    return;
  }
  XSetInputFocus(dpy_, c.win, RevertToPointerRoot, CurrentTime);
  log_line("focus 0x%lx", c.win);
  set_active(c.win);
}

void window_manager::focus_pointer_root() {
  XSetInputFocus(dpy_, PointerRoot, RevertToPointerRoot, CurrentTime);
  log_line("focus PointerRoot");
  set_active(None);
}

// Written only on a change, so that each PropertyNotify of it means one.
void window_manager::set_active(Window win) {
  // A repeated value is dropped, so each PropertyNotify of the active window is a real change.
  if (win == active_) return;
  active_ = win;
  // active_ is kept without EWMH as well: release and iconify decide on it whether to hand the
  // focus back.
  if (!opts_.ewmh) return;
  XChangeProperty(dpy_, root_, net_active_, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&win),
                  1);
  log_line("active window 0x%lx", win);
}

// Walks up through the parents until it reaches a managed client. Frames are not keys of clients_,
// so a focus on a frame itself gives None.
Window window_manager::client_containing(Window win) {
  while (win != None && win != PointerRoot && win != root_) {
    if (clients_.count(win)) return win;
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, win, &root_return, &parent, &children, &count)) return None;
    if (children) XFree(children);
    win = parent;
  }
  return None;
}

void window_manager::settled(managed_client& c, const geometry& target) {
  if (!c.heading) return;
  const geometry& h = *c.heading;
  // Only the exact target clears it. If a later request has changed heading meanwhile, the earlier
  // effect leaves that one in place.
  if (h.x == target.x && h.y == target.y && h.w == target.w && h.h == target.h) c.heading.reset();
}

void window_manager::request_maximize(managed_client& c, bool maximize) {
  // A request for the state already asked for does nothing: no move and no property write.
  if (c.maximized == maximize) {
    log_line("0x%lx already %s", c.win, maximize ? "maximized" : "restored");
    return;
  }
  c.maximized = maximize;
  geometry target;
  if (maximize) {
    // While an earlier restore is still on its way, its target is what a restore must bring back,
    // not the size the window has for now.
    c.saved = c.heading.value_or(c.now);
    target = {left(), top(), screen_w_ - extra_w() - 2 * c.border, screen_h_ - extra_h() - 2 * c.border};
  } else {
    // A restore goes to saved, the size from before the last maximize asked for.
    target = c.saved;
  }
  c.heading = target;
  auto vertical = [this, target](managed_client& c) {
    c.now.y = target.y;
    c.now.h = target.h;
    place(c);
  };
  auto horizontal = [this, target](managed_client& c) {
    c.now.x = target.x;
    c.now.w = target.w;
    place(c);
    settled(c, target);
  };
  // One step at configure_delay. Otherwise y and height change first, then x and width
  // axis_by_axis later: with 100 and 50, at 100 ms and at 150 ms. Only the second step clears
  // heading.
  if (opts_.axis_by_axis < 0) {
    schedule_for(c.win, opts_.configure_delay, [this, target](managed_client& c) {
      c.now = target;
      place(c);
      settled(c, target);
    });
  } else {
    schedule_for(c.win, opts_.configure_delay, vertical);
    schedule_for(c.win, opts_.configure_delay + opts_.axis_by_axis, horizontal);
  }
  schedule_net_state(c);
}

void window_manager::request_iconify(managed_client& c) {
  // A second iconify before the first has taken effect does nothing.
  if (c.iconic) return;
  c.iconic = true;
  schedule_for(c.win, opts_.configure_delay, [this](managed_client& c) {
    // Taken before the unmap, which may move the X focus.
    const bool was_active = has_focus(c);
    // WM_STATE first, so that the client reads Iconic when its UnmapNotify comes.
    set_wm_state(c.win, IconicState);
    unmap_client(c);
    // The frame's unmap is not counted: on_unmap ignores windows it does not manage, and frames
    // are not keys of clients_.
    if (c.outer != c.win) XUnmapWindow(dpy_, c.outer);
    log_line("0x%lx iconified", c.win);
    if (was_active) focus_pointer_root();
  });
  schedule_net_state(c);
}

void window_manager::request_show(managed_client& c) {
  // A MapRequest of a managed window that is not iconic only maps it. No delay, raise or focus.
  if (!c.iconic) {
    XMapWindow(dpy_, c.win);
    return;
  }
  c.iconic = false;
  schedule_for(c.win, opts_.configure_delay, [this](managed_client& c) {
    set_wm_state(c.win, NormalState);
    XMapWindow(dpy_, c.win);
    if (c.outer != c.win) XMapWindow(dpy_, c.outer);
    XRaiseWindow(dpy_, c.outer);
    log_line("0x%lx de-iconified", c.win);
    focus(c);
  });
  schedule_net_state(c);
}

// An iconic window is shown first, and the show focuses it once the delay has passed. Otherwise
// raise and focus at once.
void window_manager::activate(managed_client& c) {
  if (c.iconic) {
    request_show(c);
    return;
  }
  XRaiseWindow(dpy_, c.outer);
  focus(c);
}

void window_manager::on_map_request(const XMapRequestEvent& request) {
  log_line("MapRequest 0x%lx", request.window);
  // A managed client asking to be mapped leaves its iconic state.
  if (auto* c = find(request.window)) {
    request_show(*c);
    return;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy_, request.window, &attributes)) return;
  // Windows this manager never frames are mapped just as asked.
  if (attributes.override_redirect || attributes.c_class == InputOnly) {
    XMapWindow(dpy_, request.window);
    return;
  }
  bool iconic = false;
  if (XWMHints* hints = XGetWMHints(dpy_, request.window)) {
    // ICCCM's initial_state counts only when the StateHint flag says it is set.
    iconic = (hints->flags & StateHint) && hints->initial_state == IconicState;
    XFree(hints);
  }
  // A refused iconify still manages the window, but as a normal window.
  if (iconic && opts_.refuse_iconify) {
    log_line("refused: initial iconic state");
    iconic = false;
  }
  manage(request.window, attributes, iconic);
}

void window_manager::on_configure_request(const XConfigureRequestEvent& r) {
  auto* c = find(r.window);
  log_line("ConfigureRequest 0x%lx mask 0x%lx %d,%d %dx%d%s", r.window, r.value_mask, r.x, r.y, r.width, r.height,
           c ? "" : " (unmanaged)");
  // Unmanaged windows get their request unchanged, with the mask they sent.
  if (!c) {
    XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
    XConfigureWindow(dpy_, r.window, static_cast<unsigned>(r.value_mask), &changes);
    return;
  }
  // ICCCM 4.1.5: a refused configure still answers with a synthetic ConfigureNotify of the
  // geometry the client keeps.
  if (opts_.refuse_configure) {
    log_line("refused: configure");
    send_configure_notify(*c);
    return;
  }
  if (r.value_mask & CWX) c->now.x = r.x;
  if (r.value_mask & CWY) c->now.y = r.y;
  // X rejects a width or height of 0, so both are kept at 1 or more.
  if (r.value_mask & CWWidth) c->now.w = std::max(1, r.width);
  if (r.value_mask & CWHeight) c->now.h = std::max(1, r.height);
  // A framed client keeps no border, so the request's border is honoured only without frames.
  if ((r.value_mask & CWBorderWidth) && opts_.frames == 0) {
    c->border = r.border_width;
    XSetWindowBorderWidth(dpy_, c->win, c->border);
  }
  if (r.value_mask & CWStackMode) {
    XWindowChanges changes{};
    changes.stack_mode = r.detail;
    unsigned mask = CWStackMode;
    // A stacking request relative to a managed sibling goes to that sibling's frame, since the
    // frames are what the root stacks. For any other sibling the request stacks without one.
    if (auto* sibling = (r.value_mask & CWSibling) ? find(r.above) : nullptr) {
      changes.sibling = sibling->outer;
      mask |= CWSibling;
    }
    XConfigureWindow(dpy_, c->outer, mask, &changes);
  }
  // Applies the new size and position even when the request asked only for a restack.
  place(*c);
}

void window_manager::on_client_message(const XClientMessageEvent& m) {
  auto* c = find(m.window);
  if (m.message_type == wm_change_state_) {
    log_line("WM_CHANGE_STATE 0x%lx %ld", m.window, m.data.l[0]);
    // Only IconicState is honoured. ICCCM defines no other value for WM_CHANGE_STATE.
    if (!c || m.data.l[0] != IconicState) return;
    if (opts_.refuse_iconify) log_line("refused: iconify");
    else request_iconify(*c);
  } else if (m.message_type == net_wm_state_) {
    log_line("state request 0x%lx action %ld", m.window, m.data.l[0]);
    // EWMH state requests are ignored unless _NET_WM_STATE is honoured, as --no-state and
    // --no-ewmh say.
    if (!c || !opts_.ewmh || !opts_.net_state) return;
    const auto names = [&](Atom atom) {
      // data.l[1] and data.l[2] are the one or two properties the request names.
      return static_cast<Atom>(m.data.l[1]) == atom || static_cast<Atom>(m.data.l[2]) == atom;
    };
    // Either maximized atom stands for both: this manager maximizes only on both axes.
    if (!names(net_max_vert_) && !names(net_max_horz_)) return;
    if (opts_.refuse_maximize) {
      log_line("refused: maximize");
      return;
    }
    const long action = m.data.l[0];
    // EWMH actions: 0 removes, 1 adds and 2 toggles. Any other value does nothing.
    if (action == 0 || action == 1) request_maximize(*c, action == 1);
    else if (action == 2) request_maximize(*c, !c->maximized);
  } else if (m.message_type == net_active_) {
    log_line("activate request 0x%lx", m.window);
    if (!c || !opts_.ewmh) return;
    if (opts_.refuse_activate) log_line("refused: activate");
    else activate(*c);
  }
}

void window_manager::on_unmap(const XUnmapEvent& unmap) {
  // Unmaps of frames and of unmanaged windows do not concern the manager.
  auto* c = find(unmap.window);
  if (!c) return;
  // ICCCM 4.1.4: a synthetic UnmapNotify withdraws a window that is not mapped.
  if (!unmap.send_event && c->own_unmaps > 0) {
    --c->own_unmaps;
    return;
  }
  // A client destroyed while mapped reports the unmap first: nothing is left to hand back.
  XEvent destroy;
  auto is_destroy = [](Display*, XEvent* e, XPointer win) {
    return Bool(e->type == DestroyNotify && e->xdestroywindow.window == *reinterpret_cast<Window*>(win));
  };
  Window win = unmap.window;
  // After the sync, a DestroyNotify that follows the unmap is already queued. XCheckIfEvent finds
  // it and takes it out of the queue, so release is not called for it a second time.
  XSync(dpy_, False);
  const bool destroyed = XCheckIfEvent(dpy_, &destroy, is_destroy, reinterpret_cast<XPointer>(&win));
  release(win, destroyed);
}

void window_manager::handle(XEvent& event) {
  switch (event.type) {
    case MapRequest: on_map_request(event.xmaprequest); break;
    case ConfigureRequest: on_configure_request(event.xconfigurerequest); break;
    case CirculateRequest: {
      const auto& r = event.xcirculaterequest;
      // A managed client is raised or lowered by its frame, since the frame is what the root
      // stacks.
      Window win = find(r.window) ? find(r.window)->outer : r.window;
      log_line("CirculateRequest 0x%lx %s", r.window, r.place == PlaceOnTop ? "top" : "bottom");
      if (r.place == PlaceOnTop) XRaiseWindow(dpy_, win);
      else XLowerWindow(dpy_, win);
      break;
    }
    case UnmapNotify: on_unmap(event.xunmap); break;
    // release returns at once for windows it does not manage, such as frames.
    case DestroyNotify: release(event.xdestroywindow.window, true); break;
    case ClientMessage: on_client_message(event.xclient); break;
    case FocusIn:
    case FocusOut: {
      // Whoever holds the X focus now, asked of the server: events may be stale.
      Window focus;
      int revert;
      // The server's current focus is asked for, so a burst of focus events ends in the right
      // active window whatever order they came in.
      XGetInputFocus(dpy_, &focus, &revert);
      set_active(client_containing(focus));
      break;
    }
    case SelectionClear:
      // ICCCM: another manager took WM_S0. The loop ends, main closes the display, and the
      // save-set hands the clients over.
      if (event.xselectionclear.selection == wm_s0_) {
        log_line("lost WM_S0: exiting");
        running_ = false;
      }
      break;
    case SelectionRequest: {
      // No conversion of WM_S0 is offered.
      const auto& r = event.xselectionrequest;
      // The refusal ICCCM prescribes: a SelectionNotify whose property is None.
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.property = None;
      reply.xselection.time = r.time;
      XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
      break;
    }
    default: break;
  }
}

// The loop drains queued events, fires the timers that are due, then sleeps in select until the X
// connection, the signal pipe or the next timer wakes it.
int window_manager::run() {
  // "ready" on stdout, flushed at once, tells a waiting parent that WM_S0 and the redirect are
  // held.
  std::printf("ready\n");
  std::fflush(stdout);
  log_line("ready: %zu windows managed", clients_.size());
  if (opts_.exit_after >= 0)
    schedule(opts_.exit_after, [this] {
      log_line("--exit-after: exiting");
      running_ = false;
    });
  const int fd = ConnectionNumber(dpy_);
  while (running_) {
    while (running_ && XPending(dpy_)) {
      XEvent event;
      XNextEvent(dpy_, &event);
      handle(event);
    }
    while (running_ && !timers_.empty() && timers_.begin()->first <= clock::now()) {
      // Taken off the queue before it runs, since the action may schedule more timers.
      auto action = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
      action();
    }
    // Xlib may already hold events it read, which select on the socket would not see, so the loop
    // goes round again without sleeping.
    if (!running_ || XPending(dpy_)) continue;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    FD_SET(signal_pipe[0], &fds);
    timeval tv{}, *timeout = nullptr;
    if (!timers_.empty()) {
      const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(timers_.begin()->first - clock::now());
      // A timer whose time has just passed waits 0 µs instead of a negative time. With no timer
      // left, select waits without a limit.
      const long us = std::max<long>(0, wait.count());
      tv = {us / 1000000, us % 1000000};
      timeout = &tv;
    }
    // A signal interrupts select with EINTR. That is not an error: the byte it wrote is read just
    // below.
    if (select(std::max(fd, signal_pipe[0]) + 1, &fds, nullptr, nullptr, timeout) < 0 && errno != EINTR) {
      log_line("select: %s", std::strerror(errno));
      return 1;
    }
    char byte;
    // The pipe is non-blocking, so with no signal this read returns -1 at once.
    if (read(signal_pipe[0], &byte, 1) == 1) {
      log_line("signal: exiting");
      running_ = false;
    }
  }
  return 0;
}

}  // namespace

// Bad options exit with 2, no display or a failed start with 1, and an end by signal, by
// --exit-after or by losing WM_S0 with 0.
int main(int argc, char** argv) {
  std::string error;
  auto opts = parse_options(argc, argv, error);
  if (!opts) {
    std::fprintf(stderr, "quon_scripted_wm: %s\n%s", error.c_str(), usage());
    return 2;
  }
  // O_CLOEXEC keeps the pipe out of any program this process executes.
  if (pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return 1;
  struct sigaction action{};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Only SIGTERM and SIGINT end the manager in order. SIGKILL cannot be caught, and then the
  // server drops the connection itself.
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "quon_scripted_wm: cannot open display %s\n", XDisplayName(nullptr));
    return 1;
  }
  // Installed before start, so that the probes in take_redirect record their errors instead of
  // ending the process.
  XSetErrorHandler(on_x_error);
  window_manager wm(display, *opts);
  const int status = wm.start() ? wm.run() : 1;
  // Closing the connection hands the clients back through the save-set.
  XCloseDisplay(display);
  return status;
}
