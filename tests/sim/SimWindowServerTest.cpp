/*
 * Drives the simulated window server directly, without a whole simulated Mac, and checks the order
 * and contents of the window list, the path of mouse and key input, which display a window belongs
 * to, and the pixels a window shows. Windows of this process are created and then ordered in, with
 * frames measured from the bottom left; windows of other processes are added with list bounds
 * measured from the top left. What the server tells this process arrives at a recording client as
 * lines of text, so a test compares a whole sequence of events at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "sim/SimScreens.h"
#include "sim/SimWindowServer.h"
#include "sim/VirtualDispatch.h"

namespace velmora::sim {
namespace {

using platform::EventType;
using platform::WindowOrderingMode;

constexpr int kOwnPID = 500;

// Writes what the window server hands this process as "type window x,y".
struct RecordingClient : platform::WindowServer::Client {
  // The first number is the event type's numeric value and the second the window, which is 0 when
  // the event falls on none of ours. Characters and modifier flags are added for key presses
  // alone, so mouse lines stay short.
  void handleEvent(const platform::InputEvent& event) override {
    std::ostringstream out;
    out << static_cast<int>(event.type) << ' ' << event.windowNumber << ' ' << event.location.x << ','
        << event.location.y;
    if (event.type == EventType::keyDown) out << ' ' << event.characters << ' ' << event.modifierFlags;
    log.push_back(out.str());
  }
  void keyFocusTaken() override { log.push_back("keyFocusTaken"); }
  void interfaceStyleChanged() override { log.push_back("interfaceStyleChanged"); }
  std::vector<std::string> log;
};

struct ServerFixture : ::testing::Test {
  ServerFixture() { server.setClient(&client); }

  // Creating a window and putting it on screen are separate steps. The ordering here, in front of
  // its level, makes it show in the on-screen list, and it also adds an entry to the log of
  // orderings.
  int ownWindow(Rect frame, int level, std::string title = "") {
    const int number = server.createWindow({.frame = frame, .level = level, .title = std::move(title)});
    server.orderWindow(number, WindowOrderingMode::above, 0);
    return number;
  }
  // Returns the window numbers from front to back as the server lists them. Each call is a list
  // read, so `value()` throws if the server has been told to fail it.
  std::vector<std::uint32_t> numbers(
      platform::WindowListOptions options = platform::WindowListOption::onScreenOnly) {
    std::vector<std::uint32_t> result;
    const auto list = server.copyWindowInfo(options);
    for (const auto& info : list.value()) result.push_back(info.windowNumber);
    return result;
  }
  // The server's calls use signed numbers while list entries hold unsigned ones; the cast lets the
  // expected vectors have the same element type.
  static std::uint32_t n(int number) { return static_cast<std::uint32_t>(number); }

  // Members are built in the order they are declared: the screens take the clock, and the server
  // takes both, so these three must keep this order.
  VirtualDispatch dispatch;
  SimScreens screens{dispatch,
                     {{{"Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), "M", 1}, 1},
                      {{"Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1080), "S", 2}, 2}}};
  SimWindowServer server{dispatch, screens, kOwnPID};
  RecordingClient client;
};

TEST_F(ServerFixture, TheWindowListRunsFrontToBackByLevelThenByOrder) {
  const int panel = ownWindow(Rect(100, 4, 600, 80), 3);
  const int normal = ownWindow(Rect(0, 0, 10, 10), 0, "Setup");
  // Added after `normal` on the same level 0, so it starts in front of it.
  const int app = server.addForeignWindow({.ownerPID = 42,
                                           .ownerName = "Notes",
                                           .name = "Notes",
                                           .layer = 0,
                                           .bounds = Rect(200, 100, 500, 400)});
  const int dock = server.addForeignWindow(
      {.ownerPID = 7, .ownerName = "Dock", .name = "Dock", .layer = 20, .bounds = Rect(0, 0, 1440, 900)});
  const int wallpaper = server.addForeignWindow({.ownerPID = 7,
                                                 .ownerName = "Dock",
                                                 .layer = -2147483624,
                                                 .bounds = Rect(0, 0, 1440, 900),
                                                 .desktopElement = true});
  EXPECT_EQ(numbers(), (std::vector{n(dock), n(panel), n(app), n(normal), n(wallpaper)}));

  // With 0 as the other window, `above` means the front of the window's own level: `normal` passes
  // `app` but stays behind `panel` on level 3.
  server.orderWindow(normal, WindowOrderingMode::above, 0);
  EXPECT_EQ(numbers(), (std::vector{n(dock), n(panel), n(normal), n(app), n(wallpaper)}));
  server.orderWindow(normal, WindowOrderingMode::below, app);
  EXPECT_EQ(numbers(), (std::vector{n(dock), n(panel), n(app), n(normal), n(wallpaper)}));
  // Raising a window's level moves it among the windows of its new level.
  server.updateWindow(normal, {.frame = Rect(0, 0, 10, 10), .level = 25});
  EXPECT_EQ(numbers(), (std::vector{n(normal), n(dock), n(panel), n(app), n(wallpaper)}));

  // Ordering a window out keeps it known to the server: it is gone from the on-screen list, but
  // `all` still gives it, after the windows on screen, even the wallpaper.
  server.orderWindow(panel, WindowOrderingMode::out, 0);
  EXPECT_EQ(
      numbers(platform::WindowListOption::onScreenOnly | platform::WindowListOption::excludeDesktopElements),
      (std::vector{n(normal), n(dock), n(app)}));
  EXPECT_EQ(numbers(platform::WindowListOption::all),
            (std::vector{n(normal), n(dock), n(app), n(wallpaper), n(panel)}));

  // Our windows are listed under our pid and name, in top-left-origin bounds.
  const auto list = *server.copyWindowInfo(platform::WindowListOption::all);
  const platform::WindowInfo& ours = list.back();
  // The frame's y of 4 from the bottom becomes 900 - 4 - 80 = 816 from the top. The window was
  // created with an empty title and so has no name in its entry, and the last field is false
  // because it was ordered out.
  EXPECT_EQ(ours, (platform::WindowInfo{n(panel), kOwnPID, "Velmora", std::nullopt, 3, 1.0,
                                        Rect(100, 816, 600, 80), false}));
  EXPECT_EQ(list[1],
            (platform::WindowInfo{n(dock), 7, "Dock", "Dock", 20, 1.0, Rect(0, 0, 1440, 900), true}));

  // The keys a window's entry may lack are left out, each on its own.
  const int odd = server.addForeignWindow({.ownerPID = 9,
                                           .ownerName = "Odd",
                                           .layer = 0,
                                           .bounds = Rect(1, 2, 3, 4),
                                           .listedKeys = {.ownerPID = false, .layer = false}});
  const auto withOdd = *server.copyWindowInfo(platform::WindowListOption::onScreenOnly);
  auto entry = std::find_if(withOdd.begin(), withOdd.end(),
                            [&](const platform::WindowInfo& info) { return info.windowNumber == n(odd); });
  ASSERT_NE(entry, withOdd.end());
  EXPECT_EQ(*entry, (platform::WindowInfo{n(odd), std::nullopt, "Odd", std::nullopt, std::nullopt, 1.0,
                                          Rect(1, 2, 3, 4), true}));
}

TEST_F(ServerFixture, ListReadsCanBeMadeToFailAndAreCounted) {
  server.failNextWindowListReads(2);
  EXPECT_FALSE(server.copyWindowInfo(platform::WindowListOption::onScreenOnly));
  EXPECT_FALSE(server.copyWindowInfo(platform::WindowListOption::onScreenOnly));
  EXPECT_TRUE(server.copyWindowInfo(platform::WindowListOption::onScreenOnly));
  // Failed reads count as well: two failures and one success make 3.
  EXPECT_EQ(server.windowListReadCount(), 3);
}

TEST_F(ServerFixture, EveryOrderingOfOurWindowsIsLoggedEvenWhenItChangesNothing) {
  const int window = ownWindow(Rect(0, 0, 10, 10), 0);
  server.orderWindow(window, WindowOrderingMode::above, 0);  // already in front
  server.orderWindow(window, WindowOrderingMode::out, 0);
  // The window of the other process is ordered too, but this leaves no entry in the log.
  server.orderWindow(server.addForeignWindow({.ownerPID = 42}), WindowOrderingMode::above, 0);
  const auto orderings = server.orderings();
  // The first entry comes from `ownWindow`, which orders the window in; the second is the repeat
  // that moved nothing, and the third the ordering out.
  ASSERT_EQ(orderings.size(), 3u);
  EXPECT_EQ(orderings[1].windowNumber, window);
  EXPECT_EQ(orderings[1].mode, WindowOrderingMode::above);
  EXPECT_EQ(orderings[2].mode, WindowOrderingMode::out);
}

TEST_F(ServerFixture, InputGoesWhereItWouldOnAMac) {
  // As after a login: in the middle of the main display, away from every edge a Dock could use.
  EXPECT_EQ(server.mouseLocation(), (Point{720, 450}));

  const int panel = ownWindow(Rect(100, 100, 300, 60), 3);
  const int passThrough = ownWindow(Rect(100, 100, 50, 50), 101);
  // This window lies over the panel at 120, 130 and on a higher level, but it ignores the mouse,
  // so the press there must reach the panel below.
  server.updateWindow(passThrough,
                      {.frame = Rect(100, 100, 50, 50), .level = 101, .ignoresMouseEvents = true});
  // The rectangle is written from the bottom left, like the mouse positions and our own frames,
  // and converted because windows of other processes take bounds from the top left.
  server.addForeignWindow(
      {.ownerPID = 42, .layer = 0, .bounds = screens.topLeftFromBottomLeft(Rect(0, 0, 800, 600))});

  server.mouseDown({120, 130});
  // The button is still down, so this move is reported as a drag (6) and not as a plain move (5),
  // and for the panel although 900, 700 lies outside it.
  server.moveMouse({900, 700});
  server.mouseUp({900, 700});
  server.click({500, 300});  // the other application's window, under ours
  server.moveMouse({120, 130});
  EXPECT_EQ(client.log, (std::vector<std::string>{
                            "5 " + std::to_string(panel) + " 120,130",  // the pointer moves there first
                            "1 " + std::to_string(panel) + " 120,130",
                            "6 " + std::to_string(panel) + " 900,700",  // drags stay with the press
                            "2 " + std::to_string(panel) + " 900,700",
                            "5 0 500,300",
                            "1 0 500,300",
                            "2 0 500,300",
                            "5 " + std::to_string(panel) + " 120,130",
                        }));
  EXPECT_EQ(server.pressedMouseButtons(), 0u);

  // Keys go to our key window while it has the focus; a press on another application takes it.
  client.log.clear();
  // The key press below is logged with the panel's number and the pointer's last position, 120,
  // 130, since keys carry no position of their own. The 131072 is the shift flag.
  server.setKeyWindow(panel);
  server.keyDown(0, "a", platform::ModifierFlag::shift, "a");
  // Button 1 gives the types 3 and 4 instead of 1 and 2. The loss of focus is told after the
  // pointer has moved there and before the press itself, and from then on keys are reported with
  // window 0.
  server.click({500, 300}, 1);
  server.keyDown(0, "b");
  EXPECT_EQ(client.log,
            (std::vector<std::string>{"10 " + std::to_string(panel) + " 120,130 a 131072", "5 0 500,300",
                                      "keyFocusTaken", "3 0 500,300", "4 0 500,300", "10 0 500,300 b 0"}));
  EXPECT_EQ(server.keyWindowNumber(), 0);

  // Our own pid becoming active takes nothing away.
  server.setKeyWindow(panel);
  client.log.clear();
  server.activateApplication(kOwnPID);
  server.activateApplication(42);
  // Two activations but one entry: the one for our own process id leaves the key window alone, and
  // the one for process 42 takes the focus.
  EXPECT_EQ(client.log, (std::vector<std::string>{"keyFocusTaken"}));
}

TEST_F(ServerFixture, WindowsBelongToTheDisplayHoldingMostOfThem) {
  const int onMain = ownWindow(Rect(100, 4, 600, 80), 3);
  // Spans x 1400 to 2000 while the main display ends at 1440, so 40 points lie on the main display
  // and 560 on the side one, which gets the window.
  const int straddling = ownWindow(Rect(1400, 4, 600, 80), 3);
  const int onSide = server.addForeignWindow(
      {.ownerPID = 7, .layer = 20, .bounds = screens.topLeftFromBottomLeft(Rect(1500, 0, 1800, 90))});
  // Touches neither display, so it is in neither list below, yet it still counts as our own
  // window.
  const int offScreen = ownWindow(Rect(5000, 5000, 10, 10), 3);
  EXPECT_EQ(server.windowsOnDisplay(0), (std::vector{onMain}));
  // The list runs from front to back, level 20 before level 3, not in the order of creation.
  EXPECT_EQ(server.windowsOnDisplay(1), (std::vector{onSide, straddling}));
  EXPECT_TRUE(server.isOwnWindow(offScreen));
  EXPECT_FALSE(server.isOwnWindow(onSide));
  EXPECT_EQ(server.windowAt({200, 40}), onMain);
  // Both windows on the side display cover x 1500, and the one on the higher level wins; at 1450
  // the other application's window has not begun, so the straddling one is found.
  EXPECT_EQ(server.windowAt({1500, 40}), onSide);
  EXPECT_EQ(server.windowAt({1450, 40}), straddling);

  server.destroyWindow(onMain);
  EXPECT_EQ(server.windowAt({200, 40}), std::nullopt);
  EXPECT_FALSE(server.ownWindow(onMain));
}

TEST_F(ServerFixture, AppearanceChangesAreAnnouncedOnce) {
  server.setInterfaceStyle(platform::InterfaceStyle::dark);
  // Setting the style already in force tells the client nothing, hence the single entry.
  server.setInterfaceStyle(platform::InterfaceStyle::dark);
  EXPECT_EQ(server.interfaceStyle(), platform::InterfaceStyle::dark);
  EXPECT_EQ(client.log, (std::vector<std::string>{"interfaceStyleChanged"}));
}

TEST_F(ServerFixture, OurWindowShowsTheContentsItLastFlushedUntilItCloses) {
  const int number = ownWindow(Rect(10, 10, 2, 1), 0);
  EXPECT_FALSE(server.windowContent(number)) << "never flushed";

  // Two pixels with a gap after them in each row: opaque red, then half-transparent blue.
  auto bytes =
      std::make_shared<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{0xffff0000, 0x80000080, 0});
  // A row is 12 bytes: two pixels of 4 bytes and a gap of 4, so a reader must step by
  // `bytesPerRow` and not by the width. The colors are stored multiplied by alpha: the second
  // pixel has blue 0x80 at alpha 0x80, which reads back as full blue, 255, with alpha 128.
  server.flushWindow(number, {.pixelsWide = 2,
                              .pixelsHigh = 1,
                              .bytesPerRow = 12,
                              .pixels = reinterpret_cast<const std::uint8_t*>(bytes->data()),
                              .owner = bytes});
  bytes.reset();  // the server holds the contents on its own
  auto shown = server.windowContent(number);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->size(), Size(2, 1));
  EXPECT_EQ(shown->pixel(0, 0), (graphics::Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(shown->pixel(1, 0), (graphics::Rgba8{0, 0, 255, 128}));

  server.flushWindow(number, {});
  EXPECT_FALSE(server.windowContent(number)) << "an empty flush shows nothing";
  server.destroyWindow(number);
  // Sends a pixel this time, borrowed from the four bytes of `number`, so that a missing content
  // is due to the closed window and not to an empty flush.
  server.flushWindow(number, {.pixelsWide = 1,
                              .pixelsHigh = 1,
                              .bytesPerRow = 4,
                              .pixels = reinterpret_cast<const std::uint8_t*>(&number)});
  EXPECT_FALSE(server.windowContent(number)) << "a closed window takes no contents";
}

}  // namespace
}  // namespace velmora::sim
