// The cut/fill plot's properties, options, display units and print setup, the TIN options and the road options from the
// running program on a private X server (Xvfb), driven with the keyboard: each command opens its
// dialog from its menu (known by the active caption), and OK writes what the plot and the project
// read back.
#include "project/QJ3File.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoTIN.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The application's settings and the key of the documents' and views' settings.
constexpr const wchar_t* kOptionsViewKey = L"SOFTWARE\\HALVEX\\VELMORA";

// Two triangles over 10 m by 10 m.
CGeoTIN* OptionsTin()
{
  const double corners[] = {0, 0, 100, 10, 0, 101, 10, 10, 102, 0, 10, 101};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  auto* tin = new CGeoTIN;
  tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
  tin->SetName(L"Ground");
  return tin;
}

// A project whose current TIN is that TIN.
bool WriteOptionsProject(const fs::path& file)
{
  CGeoTIN* tin = OptionsTin();
  CQJ3File project;
  project.SetName(L"options");
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

// A cut/fill plot file of the same square, cut on one side and fill on the other.
bool WriteOptionsPlot(const fs::path& file)
{
  CGeoCutFillTIN plot;
  const double corners[] = {0, 0, 1, 100, 0, -1, 100, 100, 2, 0, 100, -2};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  return plot.SetBasicTINData(corners, 4, triangles, 2, nullptr) && plot.Write(file.wstring().c_str(), nullptr);
}

std::uint32_t RegistryWord(xvfbprogram::PrivateRegistry& registry, const wchar_t* key, const wchar_t* name)
{
  DWORD type = 0;
  std::vector<BYTE> data;
  std::uint32_t value = 0;
  if (registry.Read(key, name, type, data) && data.size() == 4)
    std::memcpy(&value, data.data(), 4);
  return value;
}

class CutFillOptionsOnX : public xvfbprogram::ProgramOnX {};

} // namespace

TEST_F(CutFillOptionsOnX, EachCommandOpensItsDialogAndOkWritesWhatIsReadBack)
{
  xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
  ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  // The plot's flags with contours and solid colours both on (and boundaries and the contours'
  // pair): the options page keeps the contours, so its OK writes the flags without 0x10.
  ASSERT_TRUE(registry.Write(kOptionsViewKey, L"Cut/fill draw flags", REG_BINARY, 0x138));
  const fs::path file = m_work / "options.qj3";
  ASSERT_TRUE(WriteOptionsProject(file));
  const fs::path plotFile = m_work / "plot.cf3";
  ASSERT_TRUE(WriteOptionsPlot(plotFile));
  const fs::path tinFile = m_work / "ground.tn3";
  {
    std::unique_ptr<CGeoTIN> tin(OptionsTin());
    ASSERT_TRUE(tin->Write(tinFile.wstring().c_str(), nullptr));
  }

  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return !c.empty(); }));
  ASSERT_GT(Settled().width, 0);
  const std::string planCaption = ActiveCaption();

  // 32877, TIN > "Options..." (the menu's last item: Up from the closed menu wraps to it): the
  // plan view page first, its first box ("Show triangle edges") in the focus; Space clears it.
  ASSERT_TRUE(OpenMenu("alt+t")) << "the TIN menu did not open";
  Keys("Up");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "TIN options"; }))
      << "TIN > Options... showed \"" << ActiveCaption() << "\"";
  Settled();
  Keys("space");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == planCaption; }))
      << "the TIN options did not close: \"" << ActiveCaption() << "\"";

  // 32878, Alignment > "Options..." (the menu's last item): the road plan page first, its first
  // box ("Show road feature lines") in the focus; Space clears it.
  ASSERT_TRUE(OpenMenu("alt+a")) << "the Alignment menu did not open";
  Keys("Up");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Road options"; }))
      << "Alignment > Options... showed \"" << ActiveCaption() << "\"";
  Settled();
  Keys("space");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == planCaption; }))
      << "the road options did not close: \"" << ActiveCaption() << "\"";

  // The plot from File > Open.
  ASSERT_NO_FATAL_FAILURE(ChooseAndName("alt+f", "Down Down", plotFile));
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c.find("plot") != std::string::npos; }))
      << "the plot did not open: \"" << ActiveCaption() << "\"";
  const std::string plotCaption = ActiveCaption();
  ASSERT_GT(Settled().width, 0);

  // The plot's menus: File, Edit, View, Cut/Fill. 32849 "Plot properties..." is its first item:
  // the dialog opens with its Save button in the focus, Return asks for the report's file and
  // writes it there; Escape closes the dialog.
  ASSERT_TRUE(OpenMenu("alt+f"));
  Keys("Right Right Right Down");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Properties"; }))
      << "Cut/Fill > Plot properties... showed \"" << ActiveCaption() << "\"";
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c != "Properties"; })) << "no save dialog";
  const fs::path report = m_work / "report.txt";
  XDo("type --delay 5 '" + report.string() + "'");
  Settled();
  Keys("Return");
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(report) && fs::file_size(report) > 0; },
                                   std::chrono::seconds(60), kLook))
      << "the report was not written";
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Properties"; }));
  Keys("Escape");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == plotCaption; }))
      << "the properties did not close: \"" << ActiveCaption() << "\"";
  {
    std::ifstream in(report, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("Runtime: ", 0), 0u) << text;
    EXPECT_NE(text.find("Total cut volume : "), std::string::npos) << text;
    EXPECT_NE(text.find("Effective cut-fill ratio : "), std::string::npos) << text;
  }

  // 32908 "Plot options..." is the popup's last item; OK as it opened.
  ASSERT_TRUE(OpenMenu("alt+f"));
  Keys("Right Right Right Up");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "View options"; }))
      << "Cut/Fill > Plot options... showed \"" << ActiveCaption() << "\"";
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == plotCaption; }))
      << "the view options did not close: \"" << ActiveCaption() << "\"";

  // The plot's View > "Options..." (32880, the popup's last item): the display units alone, under
  // the project options' title; OK as it opened.
  ASSERT_TRUE(OpenMenu("alt+f"));
  Keys("Right Right Up");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Project options"; }))
      << "View > Options... showed \"" << ActiveCaption() << "\"";
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == plotCaption; }))
      << "the plot's project options did not close: \"" << ActiveCaption() << "\"";

  // The plot's File > "Print Setup..." (57606, by its letter); Escape leaves it.
  ASSERT_TRUE(OpenMenu("alt+f"));
  Keys("r");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Print setup"; }))
      << "File > Print Setup... showed \"" << ActiveCaption() << "\"";
  Settled();
  Keys("Escape");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == plotCaption; }))
      << "the print setup did not close: \"" << ActiveCaption() << "\"";

  // 33026, the TIN file's TIN > "TIN options..." (its last item): the plan view page alone.
  ASSERT_NO_FATAL_FAILURE(ChooseAndName("alt+f", "Down Down", tinFile));
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c.find("ground") != std::string::npos; }))
      << "the TIN file did not open: \"" << ActiveCaption() << "\"";
  const std::string tinCaption = ActiveCaption();
  ASSERT_GT(Settled().width, 0);
  ASSERT_TRUE(OpenMenu("alt+t")) << "the TIN file's TIN menu did not open";
  Keys("Up");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "TIN options"; }))
      << "TIN > TIN options... showed \"" << ActiveCaption() << "\"";
  Settled();
  Keys("space");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == tinCaption; }))
      << "the TIN options did not close: \"" << ActiveCaption() << "\"";
  // Closed (File > Close), the TIN file's document writes the settings it read when it opened,
  // before the project wrote its own: the triangle edges cleared by its OK, the feature lines
  // still shown.
  ASSERT_TRUE(OpenMenu("alt+f"));
  Keys("c");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c != tinCaption; }));
  std::uint32_t tinFlags = 0;
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        tinFlags = RegistryWord(registry, kOptionsViewKey, L"QJ3 plan draw flags");
        return tinFlags != 0 && (tinFlags & 0x400u) != 0;
      },
      std::chrono::seconds(30), kLook))
      << std::hex << tinFlags;
  EXPECT_EQ(tinFlags & 0x200000u, 0u) << std::hex << tinFlags;

  ExitProgram(program);
  // The options' OK wrote the plot's flags with the solid colours cleared; the TIN options' OK
  // (of the project and of the TIN file, each reading the flags the other had not yet written)
  // the plan flags with the triangle edges cleared.
  EXPECT_EQ(RegistryWord(registry, kOptionsViewKey, L"Cut/fill draw flags"), 0x128u);
  const std::uint32_t plan = RegistryWord(registry, kOptionsViewKey, L"QJ3 plan draw flags");
  EXPECT_NE(plan, 0u) << "no plan draw flags written";
  EXPECT_EQ(plan & 0x200000u, 0u) << std::hex << plan;
  // The road options' OK: the feature lines cleared (shown by default).
  EXPECT_EQ(plan & 0x400u, 0u) << std::hex << plan;
}
