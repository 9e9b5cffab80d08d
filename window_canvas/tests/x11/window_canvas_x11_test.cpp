// The window runtime in real windows: pixels read back from the X server, input
// injected through XTest, drops from an XDND source, close and resize from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "platform/x11/x11_backend.h"
#include "runtime/exception.h"
#include "window_canvas/canvas.h"
#include "window_canvas/window_registry.h"
// Xlib after gtest and the Win32 declarations: its macros clash with both.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/x11/tests/x11_test_support.h"
#include "platform/x11/tests/xdnd_source.h"

namespace {

// OpenWindow opens no more than this many windows in a process's life.
constexpr int32_t window_limit = 16;

// Compares against window_limit with a strict greater-than. The tests skip rather than fail once
// it holds, because OpenWindow can give no further window in this process.
bool window_limit_reached() { return window_registry::instance().next_id > window_limit; }
constexpr const char* window_limit_message =
    "this process has opened the 16 windows the runtime allows it; run the test on its own";

// One pixel's channels, each 0 to 255. They are plain ints so that near can subtract them and take
// the absolute difference without unsigned wrap-around.
struct rgb {
  int red, green, blue;
};

// The test stage's window manager keeps its windows in tiles (i3): sizes and
// places a client asks for are not given.
bool tiling_window_manager() {
  // An unset QUON_X11_WM counts as no tiling manager. The name must match exactly, case included.
  const char* name = std::getenv("QUON_X11_WM");
  return name && std::string(name) == "i3";
}

// Each test gets a freshly opened window of width by height, mapped and viewable, with the
// backend's own Display connection and the window's X id. TearDown closes every window, so tests
// do not share windows, though they do share the process-wide window limit.
class canvas_x11_test : public testing::Test {
protected:
  static constexpr int width = 400;
  static constexpr int height = 300;

  void SetUp() override {
    // The server check comes first, so no window is opened when there is nothing to open it on.
    if (!x11_server_available()) GTEST_SKIP() << "no X server (DISPLAY)";
    if (window_limit_reached()) GTEST_SKIP() << window_limit_message;
    // The window opened here becomes the registry's current window, which is what the next line
    // fetches and what the runtime drawing and input calls act on.
    OpenWindow("Kelvaro / Quon + Vantrel", width, height, 0);
    window = window_registry::instance().current_window();
    ASSERT_NE(window, nullptr);
    // This is the backend's connection, not a separate test connection. Requests made through it,
    // including XTest input, are ordered with the runtime's own.
    display = x11_backend_display();
    xid = x11_backend_window(window->window_handle);
    ASSERT_NE(xid, 0u);
    // Tests read pixels and send input right away, so they need the window viewable first.
    // Otherwise XGetImage of an unmapped window would fail and input would miss it.
    ASSERT_TRUE(wait_for([&] { return viewable(); }));
  }
  void TearDown() override {
    // display stays null when SetUp skipped before fetching it, so the keymap is restored only
    // when a test could have changed it.
    if (display) xtest_restore_keymap(display);
    CloseAllWindows();
  }

  bool viewable() {
    XWindowAttributes attributes{};
    // An XGetWindowAttributes failure counts as not viewable, so a polling loop keeps waiting
    // instead of reading garbage attributes.
    return XGetWindowAttributes(display, xid, &attributes) && attributes.map_state == IsViewable;
  }
  // Pumps through the runtime (KeyPressed of a key nobody presses pumps and never throws).
  void pump() {
    // Flushes this connection's requests to the server and waits for them, so that input injected
    // just before is already queued when the runtime reads its events.
    XSync(display, False);
    KeyPressed("f12");
  }
  bool wait_for(const std::function<bool()>& done, double seconds = 5.0) {
    // Hands the condition, a pump callback and the time limit to wait_until, so the runtime keeps
    // processing events while a test waits for their effect.
    return wait_until(done, [this] { pump(); }, seconds);
  }
  void focus() {
    ASSERT_TRUE(wait_for([&] {
      // The focus is requested again on every check, so a request that lands before the window is
      // ready to take it is simply repeated. Both the runtime's record and GetForegroundWindow
      // must agree before the wait ends.
      XSetInputFocus(display, xid, RevertToParent, CurrentTime);
      return window->focused && GetForegroundWindow() == window->window_handle;
    }));
  }
  // The window's pixels as the server shows them.
  std::vector<rgb> read_back() {
    // Drawing issued by EndFrame must reach the server before the image is taken, or the read
    // could return the previous contents.
    XSync(display, False);
    std::vector<rgb> pixels;
    // Reads exactly the fixture's width by height from the window's origin. A window sized
    // differently by a window manager is still read only within this rectangle.
    XImage* image = XGetImage(display, xid, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) {
      ADD_FAILURE() << "XGetImage failed";
      return pixels;
    }
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Red, green and blue are taken from bits 16 to 23, 8 to 15 and 0 to 7 of the pixel value,
        // the layout of a 24-bit TrueColor visual.
        const unsigned long p = XGetPixel(image, x, y);
        pixels.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                          static_cast<int>(p & 0xFF)});
      }
    XDestroyImage(image);
    return pixels;
  }
  // The vector is row-major, so index = y * width + x. For example, at(p, 3, 2) reads p[2 * 400 +
  // 3] = p[803].
  static rgb at(const std::vector<rgb>& pixels, int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  // Each channel may differ by at most tolerance. The default of 2 absorbs rounding, and callers
  // pass 3 where blending and sRGB encoding add error.
  static bool near(rgb a, rgb b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
  }

  window_runtime* window = nullptr;
  Display* display = nullptr;
  unsigned long xid = 0;
  // Built with the fixture, so it exists through SetUp, the test body and TearDown.
  x11_display_lock lock;
};

// The sRGB byte of a linear-light intensity.
int srgb_byte(double linear) {
  // This is the standard sRGB transfer function: linear below 0.0031308, a 1/2.4 power curve
  // above. For example, 0.5 encodes to 1.055 * 0.7492 - 0.055 = 0.7354, and times 255 that rounds
  // to 188.
  const double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(encoded * 255));
}

// Formats a colour as "(r, g, b)" for failure messages.
std::string describe(rgb c) {
  return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

}  // namespace

TEST(canvas_x11_open, only_the_application_window_is_ever_mapped) {
  if (!x11_server_available()) GTEST_SKIP() << "no X server (DISPLAY)";
  if (window_limit_reached()) GTEST_SKIP() << window_limit_message;
  x11_display_lock lock;
  // Watch every window made and mapped on the screen; a window manager's frames
  // would stand between, so this looks only where none runs.
  Display* watcher = open_test_display();
  ASSERT_NE(watcher, nullptr);
  if (x11_window_manager_running(watcher)) {
    XCloseDisplay(watcher);
    GTEST_SKIP() << "a window manager maps its frames in between";
  }
  // Selecting SubstructureNotify on the root reports CreateNotify and MapNotify for every
  // top-level window any client makes from here on.
  XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
  XSync(watcher, False);
  OpenWindow("Kelvaro / Quon + Vantrel", 320, 240, 0);
  window_runtime* window = window_registry::instance().current_window();
  ASSERT_NE(window, nullptr);
  const unsigned long application = x11_backend_window(window->window_handle);
  // Both connections are synced in turn: first so the runtime's create and map requests have been
  // processed, then so the watcher's events for them are queued. Only after that can XPending
  // drain them all without blocking.
  XSync(x11_backend_display(), False);
  XSync(watcher, False);
  int created = 0;
  std::vector<unsigned long> mapped;
  while (XPending(watcher)) {
    XEvent event;
    XNextEvent(watcher, &event);
    if (event.type == CreateNotify) ++created;
    if (event.type == MapNotify) mapped.push_back(event.xmap.window);
  }
  // At least two creations are expected, but exactly one map, and that map must be the
  // application's window.
  EXPECT_GE(created, 2) << "the pixel-format probe and the window itself";
  ASSERT_EQ(mapped.size(), 1u) << "the probe is never shown";
  EXPECT_EQ(mapped[0], application);
  XCloseDisplay(watcher);
  CloseAllWindows();
}

TEST_F(canvas_x11_test, mesa_gives_a_verified_srgb_framebuffer) {
  // A 1 in both fields is required: the framebuffer was requested as sRGB and its behaviour was
  // checked.
  EXPECT_EQ(window->srgb_format, 1);
  EXPECT_EQ(window->srgb_verified, 1);
  if (tiling_window_manager()) {
    // The tile's size, as the X window has it.
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, xid, &attributes));
    // The tile's size is read once, then the runtime's record is polled until it catches up with
    // that size.
    EXPECT_TRUE(wait_for([&] {
      return window->client_width == attributes.width && window->client_height == attributes.height;
    }));
  } else {
    EXPECT_EQ(window->client_width, width);
    EXPECT_EQ(window->client_height, height);
  }
  // Every font slot must have a display-list base and a font after opening.
  for (const font_slot& slot : window->fonts) {
    EXPECT_NE(slot.list_base, 0u);
    EXPECT_NE(slot.font, nullptr);
  }
}

TEST_F(canvas_x11_test, shapes_land_where_and_in_the_colour_drawn) {
  BeginFrame(0, 0, 0);
  // Covers x 10 to 59 and y 10 to 39, which is why the cases below probe 59 and 39 as inside and
  // 60, 40 and 9 as outside.
  DrawRectRgba(10, 10, 50, 30, 200, 40, 40);
  DrawRectGradientVRgba(100, 10, 40, 100, 255, 0, 0, 255, 0, 0, 255, 255);
  // Covers x 200 to 259 and y 10 to 69 with radius 15. Its corner pixels (200, 10) and (259, 69)
  // fall outside the arc, while mid-edge pixels such as (201, 40) are on the straight part.
  DrawRoundedRectRgba(200, 10, 60, 60, 15, 0, 255, 0, 255);
  // A 40 by 40 square with radius 0, white at alpha 128. Blended in linear light over black it
  // gives 128/255 ≈ 0.502, and srgb_byte turns that into 188.
  DrawRoundedRectRgba(300, 10, 40, 40, 0, 255, 255, 255, 128);
  EndFrame();
  const std::vector<rgb> p = read_back();
  ASSERT_FALSE(p.empty());
  const struct {
    int x, y;
    rgb expected;
    const char* what;
  } cases[] = {
      {10, 10, {200, 40, 40}, "rectangle's top-left pixel"},
      {59, 39, {200, 40, 40}, "rectangle's bottom-right pixel"},
      {60, 20, {0, 0, 0}, "right of the rectangle"},
      {20, 40, {0, 0, 0}, "below the rectangle"},
      {9, 20, {0, 0, 0}, "left of the rectangle"},
      // Pixel centres sit half a row inside the edges; the mix is linear in light.
      {120, 10, {srgb_byte(0.995), 0, srgb_byte(0.005)}, "gradient's top row"},
      {120, 109, {srgb_byte(0.005), 0, srgb_byte(0.995)}, "gradient's bottom row"},
      {120, 59, {srgb_byte(0.505), 0, srgb_byte(0.495)}, "gradient's middle row"},
      {200, 10, {0, 0, 0}, "outside the rounded corner"},
      {259, 69, {0, 0, 0}, "outside the opposite rounded corner"},
      {230, 40, {0, 255, 0}, "rounded rectangle's centre"},
      {201, 40, {0, 255, 0}, "rounded rectangle's straight left edge"},
      {230, 11, {0, 255, 0}, "rounded rectangle's straight top edge"},
      {320, 30, {188, 188, 188}, "white at alpha 128 over black, blended in linear light"},
  };
  // The tolerance of 3 covers one step of rounding on each side of the sRGB encoding.
  for (const auto& c : cases)
    EXPECT_TRUE(near(at(p, c.x, c.y), c.expected, 3))
        << c.what << " at (" << c.x << ", " << c.y << "): got " << describe(at(p, c.x, c.y)) << ", expected "
        << describe(c.expected);
  // The gradient runs monotonically from red to blue.
  EXPECT_GT(at(p, 120, 30).red, at(p, 120, 90).red);
  EXPECT_LT(at(p, 120, 30).blue, at(p, 120, 90).blue);
}

TEST_F(canvas_x11_test, text_puts_glyphs_in_its_line_box_and_empty_text_nothing) {
  BeginFrame(0, 0, 0);
  DrawTextStyled("Kelvaro", 20, 100, 150, 255, 255, 255);
  // Drawn where the frame is otherwise black, so any lit pixel near y 200 is counted as stray.
  DrawTextStyled("", 20, 200, 150, 255, 255, 255);
  EndFrame();
  const std::vector<rgb> p = read_back();
  ASSERT_FALSE(p.empty());
  int ink = 0, stray = 0, lowest = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A red channel of 128 or more counts as ink, since the text is white on black and
      // anti-aliased edges below half brightness are ignored.
      if (at(p, x, y).red < 128) continue;
      // The 15 px style: ascent 12 below the box's top, a descent under it.
      if (x >= 20 && x < 20 + 7 * 15 && y >= 100 && y < 100 + 20) {
        ++ink;
        lowest = std::max(lowest, y);
      } else {
        ++stray;
      }
    }
  EXPECT_GT(ink, 40) << "the letters have pixels";
  EXPECT_EQ(stray, 0) << "nothing outside the line box, nothing for the empty text";
  // The expected value is 100 + 12 - 1 = 111, the last row above the baseline. The tolerance of 1
  // allows for anti-aliasing at the glyph bottoms.
  EXPECT_NEAR(lowest, 100 + 12 - 1, 1) << "no descenders in the word: the lowest ink is at the baseline";
}

TEST_F(canvas_x11_test, scissor_clips_and_clear_scissor_unclips) {
  BeginFrame(0, 0, 0);
  // The scissor covers rows 200 to 249 in the canvas's top-down coordinates. The probes at 199 and
  // 250 check both edges, one row outside each.
  SetScissor(0, 200, width, 50);
  DrawRectRgba(0, 0, width, height, 255, 255, 255);
  ClearScissor();
  // The second rectangle lies outside the old scissor, so its presence proves that ClearScissor
  // lifted the clip.
  DrawRectRgba(0, 0, 10, 10, 255, 255, 255);
  EndFrame();
  const std::vector<rgb> p = read_back();
  ASSERT_FALSE(p.empty());
  EXPECT_TRUE(near(at(p, 200, 199), {0, 0, 0}));
  EXPECT_TRUE(near(at(p, 200, 200), {255, 255, 255}));
  EXPECT_TRUE(near(at(p, 200, 249), {255, 255, 255}));
  EXPECT_TRUE(near(at(p, 200, 250), {0, 0, 0}));
  EXPECT_TRUE(near(at(p, 5, 5), {255, 255, 255})) << "after ClearScissor drawing reaches everywhere";
}

TEST_F(canvas_x11_test, key_presses_count_once_even_with_auto_repeat) {
  focus();
  xtest_tap(display, XK_r);
  // Waits until the runtime has seen the release (event_code 101) before asking. Otherwise
  // KeyPressed could run before the press arrives.
  ASSERT_TRUE(wait_for([&] { return window->event_code == 101; }));
  EXPECT_TRUE(KeyPressed("R"));
  // The first query consumes the press, so a second query without a new press returns false.
  EXPECT_FALSE(KeyPressed("R"));
  // Held until the server repeats it.
  xtest_key(display, XK_Escape, true);
  // The wait ends only once the runtime has flagged the key as repeating, so the server's
  // auto-repeat really did happen before the release.
  ASSERT_TRUE(wait_for([&] { return window->key_repeat == 1 && window->event_code == 100; }));
  xtest_key(display, XK_Escape, false);
  ASSERT_TRUE(wait_for([&] { return window->event_code == 101 && window->event_arg0 == 0x1B; }));
  EXPECT_TRUE(KeyPressed("ESCAPE"));
  // Asked under another name for the same key after the press was consumed: a second true would
  // mean the repeats were counted as separate presses.
  EXPECT_FALSE(KeyPressed("esc")) << "the repeats were not counted";
}

TEST_F(canvas_x11_test, mouse_position_and_buttons) {
  focus();
  POINT origin{0, 0};
  // XTest motion takes root coordinates, so the client origin is converted to the screen and the
  // offsets are added to it.
  ClientToScreen(window->window_handle, &origin);
  // Below the caption band, where presses are the client's.
  xtest_motion(display, origin.x + 123, origin.y + 145);
  ASSERT_TRUE(wait_for([&] { return MouseX() == 123 && MouseY() == 145; }));
  EXPECT_FALSE(MouseDown("LEFT"));
  xtest_button(display, 1, true);
  ASSERT_TRUE(wait_for([&] { return MouseDown("LEFT"); }));
  EXPECT_FALSE(MouseDown("right"));
  // The button's state is the server's at once; the press itself may reach
  // the window later (a window manager's click-to-focus grab replays it).
  EXPECT_TRUE(wait_for([&] { return window->pointer_x == 123 && window->pointer_y == 145; }))
      << "the press is recorded at " << window->pointer_x << ", " << window->pointer_y;
  xtest_button(display, 1, false);
  EXPECT_TRUE(wait_for([&] { return !MouseDown("LEFT"); }));
}

TEST_F(canvas_x11_test, typed_characters_reach_text_input_as_utf8) {
  focus();
  xtest_tap(display, XK_a);
  xtest_tap(display, XK_eacute);
  // The e-acute keysym must arrive as its two-byte UTF-8 form, right after the single byte of "a".
  EXPECT_TRUE(wait_for([&] { return window->text_input == "a\xC3\xA9"; })) << "got \"" << window->text_input << "\"";
}

TEST_F(canvas_x11_test, a_dropped_file_records_its_path) {
  POINT origin{0, 0};
  ClientToScreen(window->window_handle, &origin);
  // The URI carries a percent-encoded space and a trailing CRLF. The expected path below has the
  // space decoded and the line ending removed.
  xdnd_test_source source(xid, origin.x + 50, origin.y + 50, "file:///home/player/course%202.txt\r\n");
  ASSERT_TRUE(source.connected());
  ASSERT_TRUE(wait_for([&] {
    // The source advances its side of the XDND exchange on each poll, while wait_for pumps the
    // runtime in between.
    source.step();
    return window->event_code == 210;
  }));
  EXPECT_EQ(window->dropped_path, "/home/player/course 2.txt");
  EXPECT_EQ(window->event_arg0, 1u);
  EXPECT_EQ(window->event_arg1, 1u);
  // Stepping continues until the source reports true, after which it must have received an
  // accepted finish.
  EXPECT_TRUE(wait_for([&] { return source.step(); })) << "DragFinish answered the source";
  EXPECT_TRUE(source.finish_accepted());
}

TEST_F(canvas_x11_test, a_close_from_the_window_manager_clears_open) {
  // A separate connection sends the request, the way a window manager would deliver it.
  Display* other = open_test_display();
  ASSERT_NE(other, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid;
  event.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
  // Format 32 is needed for data.l to carry the atom as a 32-bit item.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
  XSendEvent(other, xid, False, NoEventMask, &event);
  XSync(other, False);
  XCloseDisplay(other);
  ASSERT_TRUE(wait_for([&] { return !window->open; }));
  EXPECT_EQ(window->close_requested, 1);
  // Once open is cleared, drawing on the window raises the runtime exception instead of going
  // ahead.
  EXPECT_THROW(BeginFrame(0, 0, 0), kiro_runtime_exception);
  EXPECT_TRUE(wait_for([&] { return !viewable(); })) << "the close request hides the window";
}

TEST_F(canvas_x11_test, a_resize_from_outside_reaches_the_record_and_the_next_frame) {
  if (tiling_window_manager()) GTEST_SKIP() << "the window manager keeps the window's tile";
  // As a window manager resizes: from another client.
  Display* other = open_test_display();
  ASSERT_NE(other, nullptr);
  // The resize comes from a second client, so the runtime only learns of it through the events the
  // server sends it.
  XResizeWindow(other, xid, 520, 360);
  XSync(other, False);
  XCloseDisplay(other);
  ASSERT_TRUE(wait_for([&] { return window->client_width == 520 && window->client_height == 360; }));
  BeginFrame(0, 0, 0);
  GLint viewport[4] = {};
  // The viewport is read after BeginFrame, showing that the frame picked up the new client size,
  // not just the record.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 520);
  EXPECT_EQ(viewport[3], 360);
  EndFrame();
}

TEST_F(canvas_x11_test, a_resize_beyond_the_screen_settles_where_drawing_and_pointer_agree) {
  // The screen is 1280 x 1024; the window's client area starts inside it.
  const struct {
    unsigned width, height;
  } requests[] = {{1280, 1100}, {4096, 4096}};
  for (const auto& request : requests) {
    const std::string name = std::to_string(request.width) + " x " + std::to_string(request.height);
    Display* other = open_test_display();
    ASSERT_NE(other, nullptr);
    XResizeWindow(other, xid, request.width, request.height);
    XSync(other, False);
    XCloseDisplay(other);
    XWindowAttributes shown{};
    // Settled: what the record says is what the server shows, twice in a row.
    int agreeing = 0;
    ASSERT_TRUE(wait_for([&] {
      XGetWindowAttributes(display, xid, &shown);
      // Besides matching the record, the shown height must be below the requested height, proving
      // the size was limited. Two agreeing polls in a row guard against a later configure changing
      // it again.
      const bool agree = shown.width == window->client_width && shown.height == window->client_height &&
                         static_cast<unsigned>(shown.height) < request.height;
      agreeing = agree ? agreeing + 1 : 0;
      return agreeing >= 2;
    }))
        << name << ": the server shows " << shown.width << " x " << shown.height << ", the record says "
        << window->client_width << " x " << window->client_height;
    // At (100, 100) of the client area, or lower and further right where a
    // window manager put the window's top or left off the screen. Drawn and
    // read again until shown: the window manager may still be placing it.
    POINT origin{0, 0};
    int left = 100, top = 100;
    rgb top_left{}, bottom_right{}, above{}, below{};
    const bool drawn = wait_for([&] {
      origin = {0, 0};
      ClientToScreen(window->window_handle, &origin);
      // Keeps the rectangle at least 10 px onto the screen. With origin.x = -300, left = max(100,
      // 310) = 310, which is screen x 10.
      left = std::max<int>(100, 10 - origin.x);
      top = std::max<int>(100, 10 - origin.y);
      BeginFrame(0, 0, 0);
      DrawRectRgba(left, top, 50, 40, 200, 40, 40);
      EndFrame();
      XSync(display, False);
      // The rectangle and a row around it, as the server shows them.
      XImage* image = XGetImage(display, xid, left - 1, top - 1, 52, 42, AllPlanes, ZPixmap);
      if (!image) return false;
      auto pixel = [&](int x, int y) {
        // Maps client coordinates to image coordinates. left - 1 becomes image column 0 and left
        // becomes column 1.
        const unsigned long v = XGetPixel(image, x - left + 1, y - top + 1);
        return rgb{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
      };
      top_left = pixel(left, top);
      bottom_right = pixel(left + 49, top + 39);
      above = pixel(left + 20, top - 1);
      below = pixel(left + 20, top + 40);
      XDestroyImage(image);
      return near(top_left, {200, 40, 40}, 3) && near(bottom_right, {200, 40, 40}, 3);
    });
    EXPECT_TRUE(drawn) << name << ": the rectangle at (" << left << ", " << top << ") is not shown";
    EXPECT_TRUE(near(above, {0, 0, 0}, 3)) << name << ": above it";
    EXPECT_TRUE(near(below, {0, 0, 0}, 3)) << name << ": below it";

    // A press and release on the drawn rectangle are reported there.
    xtest_motion(display, origin.x + left + 20, origin.y + top + 10);
    xtest_button(display, 1, true);
    xtest_button(display, 1, false);
    EXPECT_TRUE(wait_for([&] { return window->pointer_x == left + 20 && window->pointer_y == top + 10; }))
        << name << ": the press is reported at " << window->pointer_x << ", " << window->pointer_y;
    EXPECT_EQ(MouseX(), left + 20) << name;
    EXPECT_EQ(MouseY(), top + 10) << name;
  }
}

TEST_F(canvas_x11_test, a_click_gives_the_window_back_the_focus_another_client_took) {
  focus();
  // Another client unmaps and maps the window: without a window manager the focus
  // falls back to the root and stays there.
  const bool managed = x11_window_manager_running(display);
  Display* other = open_test_display();
  ASSERT_NE(other, nullptr);
  XUnmapWindow(other, xid);
  XSync(other, False);
  ASSERT_TRUE(wait_for([&] { return !viewable(); }));
  if (!managed) {
    EXPECT_TRUE(wait_for([&] { return window->visible == 0; })) << "the record follows the screen";
    EXPECT_FALSE(IsWindowVisible(window->window_handle));
  }
  XMapWindow(other, xid);
  XSync(other, False);
  XCloseDisplay(other);
  ASSERT_TRUE(wait_for([&] { return viewable(); }));
  if (!managed) {
    EXPECT_TRUE(wait_for([&] { return window->visible == 1; }));
    EXPECT_TRUE(IsWindowVisible(window->window_handle));
    // Without a manager the focus has fallen to the root, so the click below is what must bring it
    // back.
    ASSERT_NE(GetForegroundWindow(), window->window_handle);
    EXPECT_FALSE(window->focused);
  }

  POINT origin{0, 0};
  ClientToScreen(window->window_handle, &origin);
  xtest_motion(display, origin.x + 200, origin.y + 200);
  xtest_button(display, 1, true);
  ASSERT_TRUE(wait_for([&] { return GetForegroundWindow() == window->window_handle && window->focused; }))
      << "the click activates the window";
  EXPECT_TRUE(wait_for([&] { return MouseDown("LEFT"); })) << "and the press itself counts";
  // The press must be recorded at client x 200, where the pointer was moved.
  EXPECT_EQ(window->pointer_x, 200);
  xtest_button(display, 1, false);
  xtest_tap(display, XK_Escape);
  EXPECT_TRUE(wait_for([&] { return KeyPressed("ESCAPE"); })) << "keys reach the window again";
}

TEST_F(canvas_x11_test, dragging_the_caption_band_moves_the_window) {
  // A window manager moves it (_NET_WM_MOVERESIZE); without one the back-end does.
  focus();
  // Drags from 20 px below the client top, in the caption band. It moves 10 steps of (6, 4), a
  // total of (60, 40), with about 30 ms of pumping before each step.
  const auto drag = [&] {
    POINT origin{0, 0};
    ClientToScreen(window->window_handle, &origin);
    xtest_motion(display, origin.x + 100, origin.y + 20);
    pump();
    xtest_button(display, 1, true);
    pump();
    // At a hand's pace: a window manager takes the move over from the
    // request the press makes, and motion before that is not its.
    for (int step = 1; step <= 10; ++step) {
      for (int i = 0; i < 6; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      xtest_motion(display, origin.x + 100 + 6 * step, origin.y + 20 + 4 * step);
      pump();
    }
    for (int i = 0; i < 10; ++i) {
      // About 50 ms of pumping lets the last motion be handled before the release ends the drag.
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    xtest_button(display, 1, false);
  };
  const int start_x = window->position_x, start_y = window->position_y;
  drag();
  if (tiling_window_manager()) {
    for (int i = 0; i < 20; ++i) pump();
    EXPECT_EQ(window->position_x, start_x) << "the tile stays";
    EXPECT_EQ(window->position_y, start_y);
    return;
  }
  // The expected offsets are the drag's total of (60, 40).
  EXPECT_TRUE(wait_for([&] { return window->position_x == start_x + 60 && window->position_y == start_y + 40; }))
      << "moved from (" << start_x << ", " << start_y << ") to (" << window->position_x << ", " << window->position_y
      << ")";
  if (x11_window_manager_running(display)) return;  // how it treats a maximized window is its own
  ShowWindow(window->window_handle, SW_MAXIMIZE);
  // Without a manager a maximized window sits at the screen origin. The same drag must then leave
  // it there.
  ASSERT_TRUE(wait_for([&] { return window->position_x == 0 && window->position_y == 0; }));
  drag();
  for (int i = 0; i < 10; ++i) pump();
  EXPECT_EQ(window->position_x, 0) << "a maximized window stays in place";
  EXPECT_EQ(window->position_y, 0);
}

TEST_F(canvas_x11_test, a_hundred_frames_then_closing_everything) {
  for (int frame = 0; frame < 100; ++frame) {
    // Each of the 100 frames repeats the same mix of gradient, rounded rectangle, line and text,
    // so failures from repeated frames or leaked resources would show within the loop.
    BeginFrame(17, 27, 34);
    DrawRectGradientVRgba(0, 0, width, height, 20, 60, 90, 255, 10, 30, 50, 255);
    DrawRoundedRectRgba(50, 50, 20, 37, 5, 90, 60, 30, 255);
    DrawLineRgba(10, 10, 200, 150, 3, 255, 255, 255, 180);
    DrawTextStyled("Strokes 3", 20, 20, 330, 232, 232, 226);
    EndFrame();
  }
  CloseAllWindows();
  // After closing, no window is current and the backend no longer maps the handle to an X window.
  EXPECT_EQ(window_registry::instance().current_window(), nullptr);
  EXPECT_EQ(x11_backend_window(window->window_handle), 0u);
  // With no window left, EndFrame raises the runtime exception.
  EXPECT_THROW(EndFrame(), kiro_runtime_exception);
}
