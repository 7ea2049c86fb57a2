// The grid surfaces dialog's real-time updates box from the running program on a private X server
// (Xvfb), connected to the scripted site server on loopback UDP: the box ticked on the current
// grid, then the dialog's OK. The site service offers no live
// as-built surfaces yet (the subscription is refused as not implemented), so the server receives
// no subscription and the saved grid keeps no subscription handle.
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "velmora/tests/xvfb/CaptionPixels.h"
#include "velmora/tests/xvfb/SavedProject.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The site's item types a live as-built subscription would use: register and lose interest.
constexpr std::uint16_t kRegisterInterestAsBuilt = 44;
constexpr std::uint16_t kLoseInterestAsBuilt = 47;

// Two grids on the same cells, "North" current; the project's site connection is the server on
// 127.0.0.1 at `port`.
bool WriteConnectedGridProject(const fs::path& file, int port)
{
  CQJ3File project;
  project.SetName(L"grids");
  project.SetTarvelloConnectionParams(L"S1", L"", L"", L"127.0.0.1", port, 30, 0);
  std::uint16_t id = 21;
  std::uint64_t created = 1'700'000'000'000ull;
  for (const wchar_t* name : {L"North", L"South"}) {
    auto* grid = new CGeoZGrid;
    grid->SetGrid(1000.0, 2000.0, 0.0, 2.0, 4, 3);
    grid->SetName(name);
    const float z = 10.0f;
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r)
        grid->SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
    grid->RestoreTimes(created, 0);
    project.AddGrid(grid, 0xFFFF, 0x200, created, id++);
    created += 100'000'000ull;
  }
  project.SetCurrentGridIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class GridRealTimeOnX : public xvfbsite::SiteProgramOnX {
protected:
  GridRealTimeOnX() : SiteProgramOnX("grids.qj3", L"grids") {}
  void SetUp() override
  {
    SiteProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(WriteConnectedGridProject(m_project, m_server.Port()));
  }
  // Presses the keys and waits until the screen changed by more than `pixels`.
  bool KeysChange(const std::string& keys, std::size_t pixels)
  {
    const xgrab::Picture before = Settled();
    Keys(keys);
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > pixels; }).width > 0;
  }
  // The items of the given types the server received.
  std::size_t SubscriptionItems()
  {
    const auto received = m_server.Recorder().ReceivedItems();
    return static_cast<std::size_t>(std::count_if(received.begin(), received.end(), [](const auto& item) {
      return item.type == kRegisterInterestAsBuilt || item.type == kLoseInterestAsBuilt;
    }));
  }
  std::int32_t Program()
  {
    const std::vector<std::uint32_t> ids = m_server.ClientIds();
    return ids.empty() ? 0 : static_cast<std::int32_t>(ids.back());
  }
  void Shot(const std::string& name) { xvfbprogram::WritePpm(Settled(), m_work / name); }
};

} // namespace

TEST_F(GridRealTimeOnX, ATickedRealTimeBoxSubscribesNothingTheServiceDoesNotOffer)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect to the site server";
  ASSERT_NE(Program(), 0);

  // Grid > "Grid surfaces...", its first item.
  const xgrab::Picture plan = Settled();
  ASSERT_TRUE(OpenMenu("alt+g")) << "the Grid menu did not open";
  Keys("Down");
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Grid Surfaces"; }))
      << "the grid surfaces dialog did not open: " << ActiveCaption();
  const xgrab::Picture dialog = Settled();
  Shot("dialog.ppm");
  const xvfbprogram::Box caption = xvfbprogram::NewCaption({&plan}, dialog);
  ASSERT_FALSE(caption.Empty()) << "no caption of the dialog on the screen";
  // Where the platform lays the dialog's controls out, from its caption's top-left corner: the
  // colouring page's real-time updates box (enabled on the current grid) and the dialog's OK.
  const auto origin = m_xvfb->ScreenWindowOrigin();
  auto click = [&](int dx, int dy) {
    XDo("mousemove " + std::to_string(origin.x + caption.left + dx) + " " +
        std::to_string(origin.y + caption.top + dy) + " click 1");
  };
  const xgrab::Picture before = Settled();
  click(382, 402);
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 5u; }).width, 0)
      << "the real-time updates box was not ticked";
  Shot("ticked.ppm");
  // The dialog's OK (Enter is not: the program's dialogs take it only for their own OK buttons).
  click(638, 450);
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c != "Grid Surfaces"; }))
      << "the grid surfaces dialog did not close";

  // Everything the program sent before the server's ping has been taken: no subscription came.
  ASSERT_TRUE(m_server.Ping(Program()));
  EXPECT_EQ(SubscriptionItems(), 0u);

  std::unique_ptr<CQJ3File> saved = xvfbprogram::SavedProject(m_project, [&] { Keys("ctrl+s"); }, kLook);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfGrids(), 2u);
  EXPECT_EQ(saved->CurrentGridIndex(), 0);
  EXPECT_EQ(saved->Grid(0)->UserByte(), 0) << "a subscription handle was kept for a refused subscription";
  ExitProgram(*m_program);
}
