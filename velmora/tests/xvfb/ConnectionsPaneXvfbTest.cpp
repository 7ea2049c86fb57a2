// The running program on a private X server (Xvfb) against the scripted site server on loopback
// UDP (VELMORA_RAS=none): its site connections pane lists the other clients of the site, and two
// machine clients appear in it at the positions they sent through the server. What the list
// holds is read from the program's log beside it ("listed: ..." lines of "Velmora.Site"). A pane
// left floating comes back at its place, and resized with the mouse keeps its new size, as the
// program's settings (its registry file) show after each run.
#include "project/QJ3File.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/VeskMachinePosition.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The pane's stored place in the registry file's connections layout: top, left, width, height,
// visible (at byte 606 of the record, after the 23 column entries).
struct PanePlace {
  std::int32_t top = 0, left = 0, width = 0, height = 0;
  bool visible = false;
  bool operator==(const PanePlace&) const = default;
};
constexpr size_t kPlaceAt = 606;
constexpr const char* kLayoutValue = "val VeskConnectionsListSettings ";

std::int32_t I32(const std::vector<std::uint8_t>& b, size_t at)
{
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void PutI32(std::vector<std::uint8_t>& b, size_t at, std::int32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// The layout record's bytes in the registry file's text (empty when it is not there), and the
// line it is on.
std::vector<std::uint8_t> LayoutBytes(const std::string& registry, size_t* lineStart = nullptr,
                                      size_t* lineEnd = nullptr)
{
  const size_t at = registry.find(kLayoutValue);
  if (at == std::string::npos)
    return {};
  const size_t end = registry.find('\n', at);
  const std::string line = registry.substr(at, end - at);
  const size_t hex = line.find(" x ");
  if (hex == std::string::npos)
    return {};
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (char c : line.substr(hex + 3))
    if (std::isxdigit(static_cast<unsigned char>(c)))
      digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  if (lineStart)
    *lineStart = at;
  if (lineEnd)
    *lineEnd = end;
  return bytes.size() >= kPlaceAt + 17 ? bytes : std::vector<std::uint8_t>{};
}

PanePlace PlaceIn(const std::vector<std::uint8_t>& b)
{
  if (b.empty())
    return {};
  return {I32(b, kPlaceAt), I32(b, kPlaceAt + 4), I32(b, kPlaceAt + 8), I32(b, kPlaceAt + 12), b[kPlaceAt + 16] != 0};
}

class ConnectionsPaneOnX : public xvfbsite::SiteProgramOnX {
protected:
  ConnectionsPaneOnX() : SiteProgramOnX("site.qj3", L"site") {}
  fs::path Registry() { return m_work / "registry.dat"; }
  PanePlace StoredPlace() { return PlaceIn(LayoutBytes(testsupport::ReadAll(Registry()))); }
  // Writes the pane's place into the program's stored layout (the program is not running).
  bool StorePlace(const PanePlace& place)
  {
    std::string registry = testsupport::ReadAll(Registry());
    size_t start = 0, end = 0;
    std::vector<std::uint8_t> bytes = LayoutBytes(registry, &start, &end);
    if (bytes.empty())
      return false;
    PutI32(bytes, kPlaceAt, place.top);
    PutI32(bytes, kPlaceAt + 4, place.left);
    PutI32(bytes, kPlaceAt + 8, place.width);
    PutI32(bytes, kPlaceAt + 12, place.height);
    bytes[kPlaceAt + 16] = place.visible ? 1 : 0;
    const std::string line = registry.substr(start, end - start);
    std::string text = line.substr(0, line.find(" x ") + 3);
    static const char hex[] = "0123456789abcdef";
    for (std::uint8_t b : bytes)
      text += std::string{hex[b >> 4], hex[b & 15]};
    registry.replace(start, end - start, text);
    std::ofstream(Registry(), std::ios::binary | std::ios::trunc) << registry;
    return StoredPlace() == place;
  }
  // Whether a window frame is drawn with its outer edges at `place` (screen coordinates): its
  // right column and bottom row are each one colour, unlike the pixels just outside them.
  static bool FrameDrawnAt(const xgrab::Picture& p, const PanePlace& place)
  {
    const int right = place.left + place.width - 1, bottom = place.top + place.height - 1;
    if (right + 1 >= p.width || bottom + 1 >= p.height)
      return false;
    const std::uint32_t edge = p.At(right, bottom);
    for (int y = place.top + 1; y < bottom; ++y)
      if (p.At(right, y) != edge)
        return false;
    for (int x = place.left + 1; x < right; ++x)
      if (p.At(x, bottom) != edge)
        return false;
    return p.At(right + 1, bottom - 1) != edge || p.At(right - 1, bottom + 1) != edge;
  }
  // Starts the program (no project) and waits for its window.
  bool StartPlain()
  {
    m_program = StartProgram();
    return m_program->Started() && WaitForWindow(m_program.get());
  }
  void Exit()
  {
    ExitProgram(*m_program);
  }
};

} // namespace

// Two machines connect and report where they are: the pane's list shows both, each at the
// position the server passed on.
TEST_F(ConnectionsPaneOnX, BothMachinesAreListedAtTheServersPositions)
{
  ASSERT_TRUE(StartConnected()) << "the program did not connect\n" << Log();
  xvfbsite::SiteMachine dozer, grader;
  ASSERT_TRUE(dozer.Connect(m_server.Port(), L"Dozer 4", L"Bulldozer"));
  ASSERT_TRUE(grader.Connect(m_server.Port(), L"Grader 7", L"Grader"));
  const std::string both = "listed: \"Dozer 4\" at 1000.000 2000.000; \"Grader 7\" at 1100.000 2100.000";
  const bool listed = xvfbsite::SendUntil(
      [&] {
        dozer.SendPosition(1000.0, 2000.0);
        grader.SendPosition(1100.0, 2100.0);
      },
      [&] { return xvfbsite::LastIn(Log(), "listed:") == both; });
  EXPECT_TRUE(listed) << "the list shows: " << xvfbsite::LastIn(Log(), "listed:") << "\n" << Log();
  ExitProgram(*m_program);
}

// A first run leaves the pane docked; stored floating it comes back floating at the same place
// and size; dragged bigger by its corner, the next run keeps the new size.
TEST_F(ConnectionsPaneOnX, AFloatingPaneResizedComesBackAtTheSamePlaceAndSize)
{
  ASSERT_TRUE(StartPlain()) << "the program did not start";
  Exit();
  const PanePlace docked = StoredPlace();
  EXPECT_EQ(docked.top, -1);
  EXPECT_EQ(docked.left, -1);
  EXPECT_TRUE(docked.visible);

  const PanePlace floating{90, 120, 460, 280, true};
  ASSERT_TRUE(StorePlace(floating)) << "the layout is not in the registry file";
  ASSERT_TRUE(StartPlain()) << "the program did not start again";
  Settled();
  Exit();
  EXPECT_EQ(StoredPlace(), floating) << "the pane did not come back where it was left";

  // The press goes to the pane's corner only once the pane is there: a loaded program can look
  // settled before it has made and drawn the floating pane, and a press then takes nothing.
  ASSERT_TRUE(StartPlain()) << "the program did not start a third time";
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return FrameDrawnAt(p, floating); }).width, 0)
      << "the floating pane was not drawn at its stored place";
  const testsupport::XServer::Origin origin = m_xvfb->ScreenWindowOrigin();
  const int x = origin.x + 120 + 460 - 2, y = origin.y + 90 + 280 - 2;
  m_xvfb->XDo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
  for (int step = 1; step <= 4; ++step)
    m_xvfb->XDo("mousemove " + std::to_string(x + 10 * step) + " " + std::to_string(y + 10 * step));
  m_xvfb->XDo("mouseup 1");
  const PanePlace bigger{90, 120, 500, 320, true};
  EXPECT_GT(ScreenOnce([&](const xgrab::Picture& p) { return FrameDrawnAt(p, bigger); }, 30s).width, 0)
      << "the pane was not drawn at its new size";
  Exit();
  const PanePlace resized = StoredPlace();
  EXPECT_EQ(resized.top, 90);
  EXPECT_EQ(resized.left, 120);
  EXPECT_EQ(resized.width, 500);
  EXPECT_EQ(resized.height, 320);
  EXPECT_TRUE(resized.visible);
}
