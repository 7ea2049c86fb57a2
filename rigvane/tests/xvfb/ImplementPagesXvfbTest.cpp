// Runs the implement antenna page and the switches page in the setup wizard on a private X server
// (Xvfb) with the SDL2 display back end, typed and clicked through the X server: a slant, the
// inside and ahead distances typed into the antenna page, Next, the I2C switch chosen, Back (each
// exit writes its page), then Cancel; the machine file the program writes holds the antenna's
// point at the height the slant reaches, the receiver's antenna entry and the I2C switch.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <tuple>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

double Number(const std::map<std::string, std::string>& report, const std::string& key)
{
  return report.count(key) ? std::stod(report.at(key)) : std::nan("");
}

TEST(ImplementPagesOnX, TypedAntennaOffsetsAndTheChosenSwitchAreWrittenAsEachPageIsLeft)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-implement-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "rig.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, IMPLEMENTPAGESDEMO_PROGRAM, "implementpagesdemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto antenna = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(antenna.count("height"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(antenna.at("next")), 30s);
  const std::string window = ProgramWindow(x);

  // The keys select the edit's text and replace it, once the click has put the focus there.
  for (const auto& [key, keys, text] : {std::tuple<std::string, std::string, std::string>{"height", "1 period 5", "1.5"},
                                        {"inside", "0 period 4", "0.4"},
                                        {"behind", "0 period 1", "0.1"}}) {
    const std::string failed = TypeInto(x, origin, window, antenna, demo.out, key, "ctrl+a " + keys, text);
    ASSERT_TRUE(failed.empty()) << failed;
  }
  ASSERT_TRUE(ClickReported(x, origin, antenna, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "1", 30s)) << ReadAll(demo.out);
  const auto switches = WaitForReport(demo.out, "i2c", 30s);
  ASSERT_TRUE(ClickReported(x, origin, switches, "i2c"));
  ASSERT_TRUE(WaitForValue(demo.out, "switch", "i2c", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, switches, "back"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "0", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, antenna, "cancel"));
  ASSERT_TRUE(WaitForValue(demo.out, "written", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  XMLImplement implement;
  implement.Name = L"Blade";
  ASSERT_TRUE(file.ExtractRecord(implement, 0));
  const XMLOffset3D* point = nullptr;
  for (const XMLOffset3D& p : implement.PointsOfInterest)
    if (p.Name == L"Antenna")
      point = &p;
  ASSERT_NE(point, nullptr);
  const double r = Number(antenna, "radius"), v = Number(antenna, "voffset");
  ASSERT_FALSE(std::isnan(r));
  EXPECT_NEAR(point->Ahead, 0.1, 1e-9);
  EXPECT_NEAR(point->Right, 0.4, 1e-9);
  EXPECT_NEAR(point->Above, std::sqrt(1.5 * 1.5 - (0.1 + r) * (0.1 + r)) + v, 1e-5);
  XMLGPS gps;
  gps.Name = L"Implement Middle";
  gps.Type = L"GPS";
  ASSERT_TRUE(file.ExtractRecord(gps, 0) || gps.PresentFields != 0);
  EXPECT_EQ(gps.Antenna.Name, CString(L"Antenna"));
  EXPECT_FALSE(gps.Antenna.Type.IsEmpty());
  XMLReverseSwitch reverse;
  ASSERT_TRUE(file.ExtractRecord(reverse, 0));
  EXPECT_EQ(reverse.Type, CString(L"Kordel"));
}

} // namespace
