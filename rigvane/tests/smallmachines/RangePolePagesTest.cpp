// The range pole's setup pages in a wizard sheet: the pages the pole offers per sensor, the
// receiver page (antenna list, measured-to choice, port list, the records left behind), the prism
// page (instrument capabilities, a model change, the record it creates, Next's checks) and the
// prism connection page (the connect-via entries by handheld and port, the radios' fixed serial
// settings, parity by data bits, the remote-control channel).
#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/sensor/PositionSensorFactory.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/support/totalstation/HandheldChild.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "dovrel/totalstation/MireloTS.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/dialogs/ImageTab.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/smallmachines/RangePoleGPSDlg.h"
#include "rigvane/smallmachines/RangePolePrismConnectionDlg.h"
#include "rigvane/smallmachines/RangePolePrismDlg.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "rigvane/tests/smallmachines/RangePoleTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rangepolepagestest {

using namespace rangepoletest;

std::wstring ItemText(VU21ComboBox& combo, int index)
{
  CString text;
  combo.GetLBText(index, text);
  return text.GetString();
}

// Returns the item data in the order the list shows it, so a position in the result is also the
// entry's index in the combo.
std::vector<DWORD> ItemData(VU21ComboBox& combo)
{
  std::vector<DWORD> data;
  for (int i = 0; i < combo.GetCount(); ++i)
    data.push_back(combo.GetItemData(i));
  return data;
}

// Selection end in a combo of a tab or page, as the user's choice reports it.
void Choose(CWnd& dialog, UINT comboId, int index)
{
  // Setting the selection by message tells the parent nothing, so the notification that a user's
  // choice would cause is sent by hand; without it the page would not react.
  HWND combo = ::GetDlgItem(dialog.m_hWnd, static_cast<int>(comboId));
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
  // Lets messages posted in answer to the choice run before the test looks at the result.
  dlgtest::Pump();
}

bool ShownIn(CWnd& dialog, UINT id)
{
  // A window counts as visible only while its parents are visible too, so the control's tab has to
  // be the active one.
  return ::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, static_cast<int>(id))) != FALSE;
}

bool Enabled(CWnd& dialog, UINT id)
{
  return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, static_cast<int>(id))) != FALSE;
}

// ---- Back from a page with an empty pole height ----

// A pole machine file holding the pole's sensor and a pole 1.8 m high, measured to its base.
constexpr double kStoredHeight = 1.8;
std::unique_ptr<CXMLMachineFile> PoleWithHeight(PoleFileSpec spec)
{
  // 1.8 differs from the 2 m the receiver page shows without stored dimensions, so a fallback to
  // that default cannot pass for the stored value. Dimensions already in the spec are replaced.
  XMLRangePoleDimensions dimensions;
  dimensions.MeasureToBase = 1;
  dimensions.Height = kStoredHeight;
  spec.dimensions = dimensions;
  return PoleFile(spec);
}

// The page as the second page of a wizard sheet, entered from the blank page before it, so that
// Back is a real page change. Both pages must outlive the sheet.
template <class Page> std::unique_ptr<CWizardSheet> OpenAfter(gnsspagetest::CBlankPage& before, Page& page)
{
  auto sheet = std::make_unique<CWizardSheet>();
  // The order fixes the indexes the callers rely on: 0 for the blank page, 1 for the page under
  // test.
  sheet->AddPage(&before);
  sheet->AddPage(&page);
  // Wizard mode has to be set before the sheet's window is created.
  sheet->SetWizardMode();
  if (!sheet->Create())
    return nullptr;
  sheet->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  // Turns to the page once the sheet is up on the blank one, so that the page is entered by a page
  // change.
  sheet->SetActivePage(1);
  dlgtest::Pump();
  return sheet;
}

// The user clicks into the height of `tab`, puts `text` there and clicks Back, offered as the
// setup wizard offers it; the page's Back goes through the wizard's flipper, which turns the sheet
// to the page before.
void TypeHeightAndGoBack(CWizardSheet& sheet, CRigvanePage& page, CWnd& tab, UINT heightId,
                         const wchar_t* text)
{
  ::SendMessageW(sheet.m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(page.WizardButtons()));
  HWND height = ::GetDlgItem(tab.m_hWnd, static_cast<int>(heightId));
  // The click gives the edit the focus, so that the later click on Back takes it away again, as it
  // does for a user.
  dialogtest::ClickCentre(height);
  ::SetWindowTextW(height, text);
  dlgtest::Pump();
  HWND back = ::GetDlgItem(sheet.m_hWnd, ID_WIZBACK);
  // A failed check ends this helper alone, so the callers test the active page index afterwards.
  ASSERT_TRUE(back && ::IsWindowEnabled(back));
  dialogtest::ClickCentre(back);
  // The click runs the page's own handling of Back; the sheet itself is turned here, in place of
  // the wizard's flipper.
  sheet.SetActivePage(0);
  dlgtest::Pump();
}

// The machine file saved into `folder` and read again as the program does, and the pole made
// from what was read.
std::unique_ptr<CRangePole> PoleFromSaved(CXMLMachineFile& file, const testsupport::TempFolder& folder,
                                          CXMLMachineFile& read)
{
  // Goes through a file on disk, so that what is checked is what was saved and not what the page
  // left in memory. The caller supplies the second machine file, which therefore stays alive
  // beside the pole made from it. Null when saving or reading fails.
  const CString path((folder.Path() / "pole.mx3").c_str());
  if (!file.WriteToFile(path, true) || !read.ReadFromFile(path))
    return nullptr;
  return MakePole(read);
}

// One text typed before Back and the height the saved pole must then have; the receiver page and
// the prism page run through the same cases.
struct BackCase {
  const char* name;
  const wchar_t* typed;
  double height; // the pole's height in the saved file
};
// Back keeps a typed height for the next visit; an empty one, which Next refuses, is no height
// and leaves the stored one.
const BackCase kBackCases[] = {{"emptied", L"", kStoredHeight}, {"typed", L"1.25", 1.25}};

// ---- The pages the pole offers ----

TEST(RangePoleSetupPages, EachSensorKindGetsItsPagesInWizardOrder)
{
  enum Kind { Gps, Radio, Laser, Prism, Connection };
  const struct {
    const wchar_t* identifier;
    std::vector<Kind> pages;
  } cases[] = {{L"GenericNMEAGPS", {Gps}},
               {L"pzGPS", {Gps, Radio, Laser}},
               {L"GPS", {Gps, Radio}},
               {L"HalvexCodeDifferentialGPS", {Gps, Radio}},
               {L"HalvexAugmentedGPS", {Gps}},
               {L"BuildInGPSSSensor", {Gps}},
               {L"TotalStation", {Prism, Connection}},
               {L"Compass", {}}};
  // One pole serves all the identifiers: the pages follow the identifier passed in, not the sensor
  // in the file.
  auto file = PoleFile({});
  auto pole = MakePole(*file);
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.identifier).GetString());
    // The list starts with an entry so that a pole that merely appended would return one page too
    // many. Being null, the entry costs nothing to drop.
    std::vector<CRigvanePage*> pages{nullptr};
    pole->GetSetupPages(pages, c.identifier, SensorMountPoint{}, nullptr);
    ASSERT_EQ(pages.size(), c.pages.size()) << "the list is emptied first";
    for (size_t i = 0; i < pages.size(); ++i) {
      switch (c.pages[i]) {
      case Gps: {
        auto* gps = dynamic_cast<CRangePoleGPSDlg*>(pages[i]);
        // The kind is tested by a cast that gives null for a wrong page, and the assertion keeps
        // the next lines from using that null.
        ASSERT_NE(gps, nullptr);
        EXPECT_EQ(gps->m_sensorName, CString(L"Pole"));
        EXPECT_EQ(gps->m_sensorIdentifier, CString(c.identifier));
        EXPECT_EQ(gps->m_machineType, CString(L"Range Pole"));
        break;
      }
      case Radio: {
        auto* radio = dynamic_cast<CGNSSRadioDlg*>(pages[i]);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->m_gpsName, CString(L"Pole"));
        EXPECT_EQ(radio->m_gpsType, CString(c.identifier));
        break;
      }
      case Laser: {
        auto* laser = dynamic_cast<CSorvikReceiverDlg*>(pages[i]);
        ASSERT_NE(laser, nullptr);
        EXPECT_EQ(laser->m_name, CString(L"Pole"));
        break;
      }
      case Prism:
        EXPECT_NE(dynamic_cast<CRangePolePrismDlg*>(pages[i]), nullptr);
        break;
      case Connection:
        EXPECT_NE(dynamic_cast<CRangePolePrismConnectionDlg*>(pages[i]), nullptr);
        break;
      }
    }
    // The pages belong to the caller once GetSetupPages has returned them.
    for (CRigvanePage* page : pages)
      delete page;
  }
}

// ---- The receiver page ----

class ReceiverPage : public gnsspagetest::GnssPageFixture<CRangePoleGPSDlg> {
protected:
  void SetUp() override
  {
    GnssPageFixture::SetUp();
    // With metres as the unit, a length shown or typed on the page is the same number as in the
    // record.
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  // The pole's receiver record with this antenna, port and baud list.
  void Receiver(const CString& type, const CString& antenna, BYTE port, std::vector<DWORD> bauds = {9600})
  {
    Create(
        L"Pole",
        [&](XMLGPS& gps) {
          gps.Antenna.Name = L"Pole";
          gps.Antenna.Type = antenna;
          gps.MountedOn = L"Range Pole";
          gps.Comms.ConnectionType = L"Serial Cable";
          gps.Comms.ComPortNum = port;
          // The list has ten entries and zeros mark the free ones. Clearing it first drops
          // whatever it held; more than ten rates would not fit.
          gps.Comms.BaudRate = {};
          std::copy(bauds.begin(), bauds.end(), gps.Comms.BaudRate.begin());
        },
        type);
  }
  CRangePoleGPSDlgDimensionsTab& Tab() { return *page->Dimensions(); }
  std::wstring SelectedAntenna()
  {
    // Identifies the entry by its item data through the factory, so the tests do not depend on the
    // text shown.
    VU21ComboBox& combo = Tab().AntennaCombo();
    return CAntennaFactory::Instance()->Identifier(static_cast<UINT>(combo.GetItemData(combo.GetCurSel())));
  }
  int AntennaIndex(const std::wstring& identifier)
  {
    VU21ComboBox& combo = Tab().AntennaCombo();
    for (int i = 0; i < combo.GetCount(); ++i)
      if (CAntennaFactory::Instance()->Identifier(static_cast<UINT>(combo.GetItemData(i))) == identifier)
        return i;
    return -1;
  }
};

TEST_F(ReceiverPage, EachSensorListsTheAntennasOfItsSuitability)
{
  // The controller's own antenna is not among the catalogue's choices, so the built-in sensor
  // (like the generic one) finds none that suits it.
  const struct {
    const wchar_t* type;
    // Bit masks over an antenna's suitability: each required bit must be set and no excluded one.
    // 258 is 256 + 2, and 384 is 256 + 128.
    WORD required, excluded;
  } cases[] = {{L"BuildInGPSSSensor", 258, 128}, {L"GenericNMEAGPS", 258, 128}, {L"pzGPS", 10, 0},
               {L"GPS", 2, 384}, {L"HalvexAugmentedGPS", 2, 384}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.type).GetString());
    // Starts again with a new page; the identifier has to be set on it before Open, which fills
    // the antenna list.
    Fresh();
    page->m_sensorIdentifier = c.type;
    Receiver(c.type, L"Halvex Pallix", 3);
    Open();
    VU21ComboBox& combo = Tab().AntennaCombo();
    for (int i = 0; i < combo.GetCount(); ++i) {
      std::unique_ptr<CGNSSAntenna> antenna(
          CAntennaFactory::Instance()->CreateAntenna(static_cast<UINT>(combo.GetItemData(i))));
      ASSERT_NE(antenna, nullptr);
      SCOPED_TRACE(CStringA(antenna->Identifier().c_str()).GetString());
      // Comparing with the whole mask demands all its bits; a plain test for non-zero would pass
      // an antenna that has just one of them.
      EXPECT_EQ(antenna->Suitability() & c.required, c.required);
      EXPECT_EQ(antenna->Suitability() & c.excluded, 0);
    }
    // The list must be empty for exactly the two types that require 258. Without this check the
    // loop above would pass on an empty list for the others as well.
    EXPECT_EQ(combo.GetCount() > 0, c.required != 258);
    // An empty list leaves the connection to choose and leaves the stored antenna alone.
    EXPECT_TRUE(ShownIn(Tab(), CRangePoleGPSDlgDimensionsTab::kConnection));
    Leave();
    XMLGPS gps;
    ASSERT_TRUE(Read(gps, L"Pole", c.type));
    // With nothing selected the page must not write an empty type over the stored one.
    if (combo.GetCount() == 0) {
      EXPECT_EQ(gps.Antenna.Type, CString(L"Halvex Pallix"));
    }
  }
}

TEST_F(ReceiverPage, AnAntennaAllowingOnePortLeavesOnlyThatPort)
{
  // Port 3 exists: an antenna without a restriction lists it.
  testsupport::PtyLine line;
  // The line is declared first and so outlives the name that points to it.
  testsupport::ScopedComName name(3, line.SlavePath());
  Receiver(L"GPS", L"Halvex Pallix", 3);
  Open();
  ASSERT_EQ(SelectedAntenna(), L"Halvex Pallix");
  const std::vector<DWORD> listed = ItemData(Tab().ConnectionCombo());
  const auto three = std::find(listed.begin(), listed.end(), 3u);
  // The iterator's distance from the start is used as the entry's index below, so it must not be
  // the end.
  ASSERT_NE(three, listed.end());
  EXPECT_EQ(page->m_connectionIndex, three - listed.begin()) << "the stored port is selected";

  // The integrated receiver that talks on port 6 only is offered on the handheld that carries it.
  Fresh();
  page->m_sensorIdentifier = L"pzGPS";
  // Port 3 is stored although the antenna talks on port 6 alone; the list must offer 6 all the
  // same.
  Receiver(L"pzGPS", L"Halvex Ivrosk", 3);
  // Faults are gathered in the text the lambda returns, empty when there is none, instead of being
  // tested by assertions inside it.
  tstest::OnHandheld(7, [&] {
    Open();
    std::ostringstream out;
    if (SelectedAntenna() != L"Halvex Ivrosk")
      return std::string("antenna not offered");
    const std::vector<DWORD> ports = ItemData(Tab().ConnectionCombo());
    // Entries with data above 9 are passed over; what counts is that no other port from 0 to 9 is
    // listed.
    for (DWORD port : ports)
      if (port <= 9 && port != 6)
        out << "port " << port << " listed; ";
    if (std::find(ports.begin(), ports.end(), 6u) == ports.end())
      out << "port 6 missing; ";
    // With a single entry there is nothing for the user to choose, so it has to be selected
    // already.
    if (ports.size() == 1 && Tab().ConnectionCombo().GetCurSel() != 0)
      out << "the single entry is not selected; ";
    return out.str();
  });
}

TEST_F(ReceiverPage, TheMeasuredToChoiceFollowsTheAntennasPoints)
{
  const struct {
    const wchar_t* antenna;
    bool enabled;       // base and rim points differ
    const wchar_t* second; // the second entry
    int selected;       // with the height stored as measured to the rim
  } cases[] = {{L"Halvex Pallix", true, L"Rim", 1},
               {L"Halvex Wanbrel", true, L"Slant", 1},
               {L"Halvex Pomvera", false, L"Rim", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.antenna).GetString());
    Fresh();
    Receiver(L"GPS", c.antenna, 1);
    XMLRangePoleDimensions dimensions;
    // Stored as not measured to the base, which selects the second entry. For an antenna whose two
    // points coincide the choice is switched off and the first entry stands instead.
    dimensions.MeasureToBase = 0;
    dimensions.Height = 1.85;
    ASSERT_TRUE(file->CreateRecord(dimensions));
    Open();
    ASSERT_EQ(SelectedAntenna(), std::wstring(c.antenna));
    VU21ComboBox& to = Tab().MeasuredToCombo();
    EXPECT_EQ(Enabled(Tab(), CRangePoleGPSDlgDimensionsTab::kMeasuredTo), c.enabled);
    EXPECT_EQ(Enabled(Tab(), CRangePoleGPSDlgDimensionsTab::kMeasuredToLabel), c.enabled);
    ASSERT_EQ(to.GetCount(), 2);
    EXPECT_EQ(ItemText(to, 0), L"Base");
    EXPECT_EQ(ItemText(to, 1), std::wstring(c.second));
    EXPECT_EQ(to.GetCurSel(), c.selected);
    EXPECT_DOUBLE_EQ(Tab().HeightEdit().m_value, 1.85);
    // The Image tab shows how to measure the antenna to the chosen point.
    std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(std::wstring(c.antenna)));
    ASSERT_NE(antenna, nullptr);
    for (int point : {0, 1}) {
      Choose(Tab(), CRangePoleGPSDlgDimensionsTab::kMeasuredTo, point);
      // The picture is read with the Image tab in front, and the first tab comes back before the
      // next choice is made.
      page->Tabs().SetActiveTab(1);
      dlgtest::Pump();
      // Worked out from the selection the combo ends up with and not from the loop's point, so the
      // picture is held to what the combo shows.
      const UINT expected =
          to.GetCurSel() == 0 ? antenna->VertHeightBitmapID(false) : antenna->SlantHeightBitmapID(false);
      EXPECT_EQ(page->Image()->LoadedBitmap(), expected) << point;
      page->Tabs().SetActiveTab(0);
      dlgtest::Pump();
    }
  }
}

TEST_F(ReceiverPage, LeavingWritesTheReceiverAndTheDimensions)
{
  const struct {
    const char* name;
    BYTE port;
    std::vector<DWORD> bauds;
    const wchar_t* connection;
    bool gains; // 115200 goes into the first free entry of the list read
  } cases[] = {
      {"port 0 is a Bluetooth link", 0, {9600}, L"Bluetooth", true},
      {"a short list gains 115200", 4, {4800}, L"Serial Cable", true},
      {"a list holding 115200 stays", 4, {115200, 9600}, L"Serial Cable", false},
      {"a full list stays", 4, {1200, 2400, 4800, 9600, 19200, 38400, 57600, 300, 600, 1200}, L"Serial Cable", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Receiver(L"GPS", L"Halvex Pallix", c.port, c.bauds);
    // Read back from the file, so the comparison starts from the list the page itself will find.
    XMLGPS before;
    ASSERT_TRUE(Read(before, L"Pole", L"GPS"));
    Open();
    // The second entry is the rim, which the dimensions store as MeasureToBase 0.
    Choose(Tab(), CRangePoleGPSDlgDimensionsTab::kMeasuredTo, 1);
    Tab().HeightEdit().m_value = 1.625;
    Leave();
    XMLGPS gps;
    ASSERT_TRUE(Read(gps, L"Pole", L"GPS"));
    EXPECT_EQ(gps.Comms.ConnectionType, CString(c.connection));
    EXPECT_EQ(gps.Comms.ComPortNum, c.port);
    // Worked through: {9600, 0, ...} becomes {9600, 115200, 0, ...}. The list of ten has no zero
    // left, so 115200 is not added there, and a list that already holds it does not get it twice.
    std::array<DWORD, 10> expected = before.Comms.BaudRate;
    if (c.gains) {
      auto free = std::find(expected.begin(), expected.end(), 0u);
      ASSERT_NE(free, expected.end());
      *free = 115200;
    }
    EXPECT_EQ(gps.Comms.BaudRate, expected);
    EXPECT_EQ(gps.MountedOn, CString(L"Range Pole"));
    EXPECT_EQ(gps.Antenna.Name, CString(L"Pole"));
    EXPECT_EQ(gps.Antenna.Type, CString(L"Halvex Pallix"));
    XMLRangePoleDimensions dimensions;
    ASSERT_TRUE(file->ExtractRecord(dimensions, 0));
    EXPECT_EQ(dimensions.MeasureToBase, 0) << "measured to the rim";
    EXPECT_DOUBLE_EQ(dimensions.Height, 1.625);
  }
}

// A user who picks another port and then the one the page opened on leaves with that first port.
TEST_F(ReceiverPage, GoingBackToThePortThePageOpenedOnKeepsThatPort)
{
  // Ports 3 and 4 exist.
  testsupport::PtyLine line3, line4;
  testsupport::ScopedComName name3(3, line3.SlavePath()), name4(4, line4.SlavePath());
  Receiver(L"GPS", L"Halvex Pallix", 4);
  Open();
  const std::vector<DWORD> listed = ItemData(Tab().ConnectionCombo());
  // A port that is not listed gives an index equal to the list's size, which the two assertions
  // below catch.
  const int first = static_cast<int>(std::find(listed.begin(), listed.end(), 4u) - listed.begin());
  const int other = static_cast<int>(std::find(listed.begin(), listed.end(), 3u) - listed.begin());
  ASSERT_LT(first, static_cast<int>(listed.size()));
  ASSERT_LT(other, static_cast<int>(listed.size()));
  Choose(Tab(), CRangePoleGPSDlgDimensionsTab::kConnection, other);
  // This choice equals what the page opened with; a page that took that for no change would leave
  // port 3 behind.
  Choose(Tab(), CRangePoleGPSDlgDimensionsTab::kConnection, first);
  Leave();
  XMLGPS gps;
  ASSERT_TRUE(Read(gps, L"Pole", L"GPS"));
  EXPECT_EQ(gps.Comms.ComPortNum, 4);
}

TEST_F(ReceiverPage, NextRefusesAnEmptyHeight)
{
  Receiver(L"GPS", L"Halvex Pallix", 1);
  Open();
  Tab().HeightEdit().m_value = GEO_UNSET;
  // -1 keeps the sheet on the page, and 1 is this page's consent to go on.
  EXPECT_EQ(page->OnWizardNext(), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
  // The boxes pile up over the whole test, so they are cleared before the next step is judged.
  boxes.clear();
  Tab().HeightEdit().m_value = 2.0;
  EXPECT_EQ(page->OnWizardNext(), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ReceiverPage, BackWithAnEmptyHeightLeavesThePoleItsStoredHeight)
{
  for (const BackCase& c : kBackCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Qualified, because the fixture's own Receiver hides the function of that name that makes a
    // spec. The new file replaces the one the fixture held.
    file = PoleWithHeight(rangepoletest::Receiver(L"GPS", L"Halvex Pallix"));
    // The pages reach the machine file through this pointer, which has to follow the replacement,
    // or they would work on the file just released.
    CRigvanePage::m_xml = file.get();
    blank = std::make_unique<gnsspagetest::CBlankPage>();
    // Opened with the blank page in front instead of through Open, so that there is a page to go
    // back to.
    sheet = OpenAfter(*blank, *page);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->GetActiveIndex(), 1);
    TypeHeightAndGoBack(*sheet, *page, Tab(), CRangePoleGPSDlgDimensionsTab::kHeight, c.typed);
    ASSERT_EQ(sheet->GetActiveIndex(), 0);
    // Back must not complain about an empty height, unlike Next.
    EXPECT_TRUE(boxes.empty());

    testsupport::TempFolder folder("rangepole-back");
    CXMLMachineFile read;
    auto pole = PoleFromSaved(*file, folder, read);
    ASSERT_TRUE(pole && pole->Receiver());
    // The emptied edit gives the stored 1.8 and the typed one 1.25, both read from a pole made
    // from the saved file.
    EXPECT_DOUBLE_EQ(pole->PoleHeight(), c.height);
    // The antenna stands the pole's height over the measured point, not at it.
    EXPECT_GE(pole->Implement()->SensorOffsetAbove(), c.height);
    // The sheet is closed before the next case replaces the pages it holds.
    CloseSheet();
  }
}

TEST_F(ReceiverPage, NoRecordTakesTheWizardsConnectionDefaults)
{
  CRigvanePage::m_primaryCommsDefault.ConnectionType = L"Serial Cable";
  CRigvanePage::m_primaryCommsDefault.ComPortNum = 5;
  // Opened without a receiver record, so the port comes from the connection defaults set on the
  // page class above.
  Open();
  EXPECT_EQ(page->m_port, 5);
  EXPECT_DOUBLE_EQ(Tab().HeightEdit().m_value, 2.0) << "no dimensions: 2 m to the base";
  EXPECT_EQ(Tab().MeasuredToCombo().GetCurSel(), 0);
  Leave();
  XMLGPS gps;
  // Leaving has to create the record, with the default port in it.
  ASSERT_TRUE(Read(gps, L"Pole", L"GPS"));
  EXPECT_EQ(gps.Comms.ComPortNum, 5);
}

TEST_F(ReceiverPage, OnTheDaisyHandheldPort7IsTheDaisyChain)
{
  Receiver(L"GPS", L"Halvex Pallix", 7);
  tstest::OnHandheld(7, [&] {
    Open();
    Leave();
    XMLGPS gps;
    std::ostringstream out;
    // Returns at once without a record, since the checks after it would then judge values that
    // were never read.
    if (!Read(gps, L"Pole", L"GPS"))
      return std::string("no record");
    if (gps.Comms.ConnectionType != L"Serial Daisy")
      out << "connection " << CStringA(gps.Comms.ConnectionType).GetString() << "; ";
    if (gps.Comms.DaisyPort != 0)
      out << "daisy port " << int(gps.Comms.DaisyPort) << "; ";
    return out.str();
  });
}

// ---- The prism page ----

class PrismPage : public gnsspagetest::GnssPageFixture<CRangePolePrismDlg> {
protected:
  void SetUp() override
  {
    GnssPageFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  // Writes two records under the pole's name, the station and its position sensor, because a model
  // change has to reach both. Seven data bits and parity 2 can be recognised afterwards when the
  // page leaves the connection alone.
  void Station(const CString& type, int reflector = 0, const CString& connection = L"Serial Modem")
  {
    XMLTotalStation station;
    station.Name = L"Pole";
    station.Type = type;
    station.MountedOn = L"Range Pole";
    station.ReflectorType = reflector;
    station.PrismConstant = 0.02;
    station.Comms.ConnectionType = connection;
    station.Comms.ComPortNum = 2;
    station.Comms.BaudRate = {};
    station.Comms.BaudRate[0] = 4800;
    station.Comms.DataBits = 7;
    station.Comms.Parity = 2;
    ASSERT_TRUE(file->CreateRecord(station));
    XMLPositionSensor sensor;
    sensor.Name = L"Pole";
    sensor.Type = type;
    ASSERT_TRUE(file->CreateRecord(sensor));
  }
  bool ReadStation(XMLTotalStation& station)
  {
    // Starts from a fresh record, so that nothing of an earlier read can pass for a value from the
    // file.
    station = XMLTotalStation();
    station.Name = L"Pole";
    return file->ExtractRecord(station, 0);
  }
  CRangePolePrismDlgDimensionsTab& Tab() { return *page->Dimensions(); }
  // Finds a model by its identifier through the factory; -1 when the list does not offer it, which
  // the caller has to test.
  int ModelIndex(const CString& identifier)
  {
    VU21ComboBox& combo = Tab().InstrumentCombo();
    for (int i = 0; i < combo.GetCount(); ++i)
      if (CPositionSensorFactory::Instance()->TotalStationIdentifier(static_cast<UINT>(combo.GetItemData(i))) ==
          identifier)
        return i;
    return -1;
  }
};

TEST_F(PrismPage, AnInstrumentKeepingItsOwnConstantShowsTheNote)
{
  const struct {
    CString model;
    // True when the page asks for the prism constant; otherwise the note takes the place of the
    // edit and its label.
    bool constant;
  } cases[] = {{CHalvexRoboticTS::StaticIdentifier(), true}, {CLamvrisk::StaticIdentifier(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.model).GetString());
    Fresh();
    Station(c.model);
    Open();
    EXPECT_EQ(Tab().SelectedModel(), c.model);
    EXPECT_EQ(ShownIn(Tab(), CRangePolePrismDlgDimensionsTab::kConstant), c.constant);
    EXPECT_EQ(ShownIn(Tab(), CRangePolePrismDlgDimensionsTab::kConstantLabel), c.constant);
    EXPECT_EQ(ShownIn(Tab(), CRangePolePrismDlgDimensionsTab::kNote), !c.constant);
    EXPECT_EQ(Text(::GetDlgItem(Tab().m_hWnd, CRangePolePrismDlgDimensionsTab::kHeightLabel)),
              L"1. Dist. from center of prism to pole tip :");
  }
  // The Image tab shows the pole's picture.
  page->Tabs().SetActiveTab(1);
  dlgtest::Pump();
  EXPECT_EQ(page->Image()->LoadedBitmap(), CRangePolePrismDlg::kPicture);
  // LoadedBitmap gives an identifier only; loading the bitmap here shows that the resource exists.
  CBitmap picture;
  EXPECT_TRUE(picture.LoadBitmap(CRangePolePrismDlg::kPicture)) << "the library holds the picture";
}

TEST_F(PrismPage, TheStoredReflectorTypeSelectsItsEntry)
{
  const struct {
    int stored;
    // Entries 0, 1 and 2 stand for the types 0, 1 and 3. The unknown 7 falls to entry 2 as well
    // and is stored as 3 on leaving.
    int entry;
  } cases[] = {{0, 0}, {1, 1}, {3, 2}, {7, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Fresh();
    Station(CHalvexRoboticTS::StaticIdentifier(), c.stored);
    Open();
    EXPECT_EQ(Tab().ReflectorCombo().GetCurSel(), c.entry);
    Leave();
    XMLTotalStation station;
    ASSERT_TRUE(ReadStation(station));
    EXPECT_EQ(station.ReflectorType, c.stored == 7 ? 3 : c.stored) << "the entry's type is written back";
  }
}

TEST_F(PrismPage, AModelChangeGivesTheConnectionTheNewModelsDefaults)
{
  Station(CHalvexRoboticTS::StaticIdentifier());
  Open();
  const int other = ModelIndex(CLamvrisk::StaticIdentifier());
  ASSERT_GE(other, 0);
  Choose(Tab(), CRangePolePrismDlgDimensionsTab::kInstrument, other);
  // The capabilities shown have to change with the choice, before the page is left.
  EXPECT_TRUE(ShownIn(Tab(), CRangePolePrismDlgDimensionsTab::kNote)) << "the new model's capabilities";
  Leave();
  XMLTotalStation station;
  ASSERT_TRUE(ReadStation(station));
  EXPECT_EQ(station.Type, CLamvrisk::StaticIdentifier());
  // The station was stored with a Serial Modem link, so the cable shows that the old connection
  // was given up.
  EXPECT_EQ(station.Comms.ConnectionType, CString(L"Serial Cable"));
  // The serial settings are the model's defaults; this model keeps those it is given.
  std::unique_ptr<CTotalStation> probe(
      CPositionSensorFactory::Instance()->CreateTotalStation(L"Pole", CLamvrisk::StaticIdentifier(), nullptr));
  // The starting values are those of the stored station: 4800, seven bits and parity 2. A model
  // that leaves its arguments alone hands them back, and the record must then still hold them.
  unsigned long rates[16] = {4800};
  int count = 1;
  unsigned char index = 0, dataBits = 7, parity = 2, stopBits = 0;
  probe->GetDefaultConnectionSettings(rates, count, &index, &dataBits, &parity, &stopBits);
  EXPECT_EQ(station.Comms.BaudRate[0], rates[0]);
  EXPECT_EQ(station.Comms.DataBits, dataBits);
  EXPECT_EQ(station.Comms.Parity, parity);
  XMLPositionSensor sensor;
  sensor.Name = L"Pole";
  ASSERT_TRUE(file->ExtractRecord(sensor, 0));
  EXPECT_EQ(sensor.Type, CLamvrisk::StaticIdentifier()) << "the pole's sensor follows the model";
  // The new model's link is a change the running station must be reloaded for, also once the
  // user has gone back to the page and on again.
  EXPECT_TRUE(page->ReloadRequired());
  // On this second visit the file already holds the new model, so the answer must rest on what the
  // wizard found at first and not on the state at this entry.
  Enter();
  Leave();
  EXPECT_TRUE(page->ReloadRequired()) << "after Back and Next";
}

TEST_F(PrismPage, TheSameModelKeepsTheConnection)
{
  Station(CHalvexRoboticTS::StaticIdentifier());
  Open();
  Leave();
  XMLTotalStation station;
  ASSERT_TRUE(ReadStation(station));
  // Modem, 4800 and seven bits are the stored values; the model's defaults must not replace them
  // when the model has not changed.
  EXPECT_EQ(station.Comms.ConnectionType, CString(L"Serial Modem"));
  EXPECT_EQ(station.Comms.BaudRate[0], 4800u);
  EXPECT_EQ(station.Comms.DataBits, 7);
  EXPECT_FALSE(page->ReloadRequired());
}

TEST_F(PrismPage, WithoutARecordLeavingCreatesThePolesStation)
{
  // The dimensions are the one record this test adds; there is no station record for the page to
  // read.
  XMLRangePoleDimensions dimensions;
  dimensions.MeasureToBase = 0;
  dimensions.Height = 1.5;
  ASSERT_TRUE(file->CreateRecord(dimensions));
  Open();
  EXPECT_DOUBLE_EQ(Tab().HeightEdit().m_value, 1.5);
  Tab().HeightEdit().m_value = 2.125;
  // Read before leaving: the model the page selected by itself is the type the new record must
  // get.
  const CString model = Tab().SelectedModel();
  Leave();
  XMLTotalStation station;
  ASSERT_TRUE(ReadStation(station));
  EXPECT_EQ(station.MountedOn, CString(L"Range Pole"));
  EXPECT_EQ(station.Type, model);
  ASSERT_TRUE(file->ExtractRecord(dimensions, 0));
  EXPECT_DOUBLE_EQ(dimensions.Height, 2.125);
  EXPECT_EQ(dimensions.MeasureToBase, 0) << "how the height was measured stays";
}

TEST_F(PrismPage, BackWithAnEmptyHeightLeavesThePoleItsStoredHeight)
{
  for (const BackCase& c : kBackCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // The fixture's Station writes into the present file; the qualified one makes the spec for a
    // new file.
    file = PoleWithHeight(rangepoletest::Station(kStation));
    CRigvanePage::m_xml = file.get();
    blank = std::make_unique<gnsspagetest::CBlankPage>();
    sheet = OpenAfter(*blank, *page);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->GetActiveIndex(), 1);
    TypeHeightAndGoBack(*sheet, *page, Tab(), CRangePolePrismDlgDimensionsTab::kHeight, c.typed);
    ASSERT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_TRUE(boxes.empty());

    testsupport::TempFolder folder("rangepole-back");
    CXMLMachineFile read;
    auto pole = PoleFromSaved(*file, folder, read);
    ASSERT_TRUE(pole && pole->TotalStation());
    EXPECT_DOUBLE_EQ(pole->PoleHeight(), c.height);
    // The prism stands the pole's height over the measured point, not at it.
    EXPECT_GE(pole->Implement()->SensorOffsetAbove(), c.height);
    CloseSheet();
  }
}

TEST_F(PrismPage, NextRefusesEmptyValuesAndAConstantTheModelRefuses)
{
  Station(CHalvexRoboticTS::StaticIdentifier());
  Open();
  // An empty constant is refused with the message for incomplete values, not with the one for the
  // range.
  Tab().ConstantEdit().m_value = GEO_UNSET;
  EXPECT_EQ(page->OnWizardNext(), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
  boxes.clear();
  // 0.1 m is just over the 0.099 m the instrument allows.
  Tab().ConstantEdit().m_value = 0.1;
  EXPECT_EQ(page->OnWizardNext(), -1);
  ASSERT_EQ(boxes.size(), 1u);
  wchar_t limit[64] = {};
  CQuantityUnits::Instance()->FormatHDistance(0.099, CQuantityUnits::Instance()->HDistPrecision(), limit, 64);
  EXPECT_EQ(boxes[0].text, std::wstring(L"Offset value has to be between +") + limit + L" and -" + limit);
  boxes.clear();
  Tab().ConstantEdit().m_value = 0.05;
  EXPECT_EQ(page->OnWizardNext(), 1);
  EXPECT_TRUE(boxes.empty());
}

// The limit Next's refusal shows, rounded toward zero in the distance unit, taken when given
// back as shown: the instrument refuses beyond 0.099 m, which rounded to the nearest step showed
// as 0.10 m, 0.1 m, 0.325' or 0'4"; a limit that shows as none at the precision gets the
// decimals that show it.
TEST_F(PrismPage, TheConstantsLimitAsNextsRefusalShowsItIsTaken)
{
  // 0.099 m is 0.3248 ft, so three decimals give 0.324; 0.325 ft would be 0.09906 m and refused.
  // In inches it is 3.898, cut to 3, 3 1/2, 3 3/4 and 3 7/8 as the precision grows. At one decimal
  // or none the metre value would be cut to zero, so 0.09 is shown.
  const struct {
    units_HorizontalDistance unit;
    units_Precision precision;
    const wchar_t* shown; // the limit in the refusal
    const wchar_t* typed; // the shown limit in the unit's typing form
  } cases[] = {
      {hdist_Meters, prec_3dp, L"0.099m", L"0.099"},
      {hdist_Meters, prec_2dp, L"0.09m", L"0.09"},
      {hdist_Meters, prec_1dp, L"0.09m", L"0.09"},
      {hdist_Meters, prec_0dp, L"0.09m", L"0.09"},
      {hdist_USSurveyFeet, prec_3dp, L"0.324'", L"0.324"},
      {hdist_IntFeet, prec_3dp, L"0.324'", L"0.324"},
      {hdist_USSurveyFeet, prec_4dp, L"0.3248'", L"0.3248"},
      {hdist_IntFeet, prec_2dp, L"0.32'", L"0.32"},
      {hdist_FeetInches, prec_0dp, L"0'3\"", L"0.3"},
      {hdist_FeetInches, prec_1dp, L"0'3\u00bd\"", L"0.3.1/2"},
      {hdist_FeetInches, prec_2dp, L"0'3\u00be\"", L"0.3.3/4"},
      {hdist_FeetInches, prec_3dp, L"0'3\u215e\"", L"0.3.7/8"},
      {hdist_FeetInches, prec_4dp, L"0'3\u215e\"", L"0.3.7/8"},
  };
  Station(CHalvexRoboticTS::StaticIdentifier());
  Open();
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " " << c.precision);
    // The page stays open while the unit changes, so the message has to be built with the unit in
    // force at the time of Next.
    units->SetHorizontalDistance(c.unit);
    units->SetDistancePrecision(c.precision);
    boxes.clear();
    // The refusal is provoked from the negative side here; the values typed afterwards cover both
    // signs.
    Tab().ConstantEdit().m_value = -0.1;
    EXPECT_EQ(page->OnWizardNext(), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Offset value has to be between +" + std::wstring(c.shown) + L" and -" +
                                 std::wstring(c.shown));
    boxes.clear();
    for (double sign : {1.0, -1.0}) {
      // ParseDistance turns the typed text into the metres the edit holds. Three and seven eighths
      // inches are about 0.0984 m, inside the limit with either sign.
      Tab().ConstantEdit().m_value = sign * units->ParseDistance(c.typed);
      EXPECT_EQ(page->OnWizardNext(), 1) << sign;
      EXPECT_TRUE(boxes.empty()) << sign;
      boxes.clear();
    }
  }
}

// ---- The prism connection page ----

// A sister-brand instrument on a Bluetooth link.
class CBluetoothSister : public CMireloTS {
public:
  using CMireloTS::CMireloTS;
  // Settles the kind of link from the instrument's side; the stored connection type stays Serial
  // Cable in the test that uses this class.
  bool IsBluetoothConnection() override { return true; }
};

class CConnectionPageUnderTest : public CRangePolePrismConnectionDlg {
public:
  // Both switches belong to the page object: a test sets them after Fresh has made the page and
  // before Open makes use of them.
  bool zenn5 = false;
  bool bluetoothSister = false;

protected:
  // Answers in the instrument's place, so that the entries' prefix can be tested both ways with
  // the same model.
  bool Zenn5OK(CTotalStation&) override { return zenn5; }
  CTotalStation* CreateProbe() override
  {
    if (bluetoothSister)
      return new CBluetoothSister(L"Pole", *m_xml, nullptr);
    // Without the switch the page's own way of making the probe is used, so the other tests run
    // through it.
    return CRangePolePrismConnectionDlg::CreateProbe();
  }
};

class ConnectionPage : public gnsspagetest::GnssPageFixture<CConnectionPageUnderTest> {
protected:
  // Sets the fields the tests vary and leaves the rest at the record's own defaults. No position
  // sensor record is written here, unlike in the prism page's tests.
  void Station(const CString& type, BYTE port = 1, const CString& connection = L"Serial Cable", int rc = 1)
  {
    XMLTotalStation station;
    station.Name = L"Pole";
    station.Type = type;
    station.Comms.ConnectionType = connection;
    station.Comms.ComPortNum = port;
    station.RCChannel = rc;
    ASSERT_TRUE(file->CreateRecord(station));
  }
  bool ReadStation(XMLTotalStation& station)
  {
    station = XMLTotalStation();
    station.Name = L"Pole";
    return file->ExtractRecord(station, 0);
  }
  std::vector<std::wstring> Entries(VU21ComboBox& combo)
  {
    std::vector<std::wstring> texts;
    for (int i = 0; i < combo.GetCount(); ++i)
      texts.push_back(ItemText(combo, i));
    return texts;
  }
  // Looks an entry up by its data, which does not depend on the prefixes and labels shown. -1
  // means that the combo does not offer it.
  int IndexOf(VU21ComboBox& combo, DWORD data)
  {
    for (int i = 0; i < combo.GetCount(); ++i)
      if (combo.GetItemData(i) == data)
        return i;
    return -1;
  }
};

TEST_F(ConnectionPage, TheDirectEntriesCarryTheZenn5PrefixWhenTheInstrumentOffersIt)
{
  for (bool zenn5 : {false, true}) {
    SCOPED_TRACE(zenn5);
    Fresh();
    page->zenn5 = zenn5;
    Station(CHalvexRoboticTS::StaticIdentifier());
    Open();
    const std::vector<std::wstring> entries = Entries(page->ConnectViaCombo());
    // At least two, because the entries are read by index below; what follows them is not checked
    // here.
    ASSERT_GE(entries.size(), 2u);
    const std::wstring prefix = zenn5 ? L"Zenn5/" : L"";
    EXPECT_EQ(entries[0], prefix + L"Direct to TS (STD mode)");
    EXPECT_EQ(entries[1], prefix + L"Direct to TS (Ext.Link)");
    EXPECT_TRUE(Enabled(*page, CRangePolePrismConnectionDlg::kConnectVia));
  }
}

TEST_F(ConnectionPage, TheRadioModemEntryFollowsTheHandheldAndTheInstrumentsPort)
{
  const struct {
    int model;
    BYTE port;
    // Neither value decides alone: handheld 6 has the built-in modem on port 2 but not on port 1,
    // and port 2 on handheld 8 is not built in. On handheld 5 it is port 3.
    const wchar_t* entry;
  } cases[] = {{6, 2, L"Inbuild RadioModem(Ext.Link)"},
               {6, 1, L"Zenn4 Radio Modem(Ext.Link)"},
               {5, 3, L"Inbuild RadioModem(Ext.Link)"},
               {8, 2, L"Zenn4 Radio Modem(Ext.Link)"}};
  for (const auto& c : cases) {
    // One number for both values: 62 is handheld 6 with port 2.
    SCOPED_TRACE(c.model * 10 + c.port);
    Fresh();
    Station(CHalvexRoboticTS::StaticIdentifier(), c.port);
    tstest::OnHandheld(c.model, [&] {
      Open();
      const std::vector<std::wstring> entries = Entries(page->ConnectViaCombo());
      if (std::find(entries.begin(), entries.end(), std::wstring(c.entry)) == entries.end())
        return std::string("no entry ") + CStringA(c.entry).GetString();
      return std::string();
    });
  }
}

TEST_F(ConnectionPage, TheRadioLinksForceEightBitsNoParityAndOneStopBit)
{
  Station(CHalvexRoboticTS::StaticIdentifier());
  Open();
  const int remote = IndexOf(page->ConnectViaCombo(), CRangePolePrismConnectionDlg::kZennRemote);
  ASSERT_GE(remote, 0);
  EXPECT_EQ(ItemText(page->ConnectViaCombo(), remote), L"Zenn2/Zenn3 (Ext.Link)");
  Choose(*page, CRangePolePrismConnectionDlg::kConnectVia, remote);
  // The item data counts as the Win32 serial settings do: parity 0 is none and stop bits 0 is one
  // stop bit.
  EXPECT_EQ(page->DataBitsCombo().GetCurSelItemData(), 8u);
  EXPECT_EQ(page->ParityCombo().GetCurSelItemData(), 0u);
  EXPECT_EQ(page->StopBitsCombo().GetCurSelItemData(), 0u);
  // The fixed values are shown but cannot be changed while a radio link is chosen.
  for (UINT id : {CRangePolePrismConnectionDlg::kDataBits, CRangePolePrismConnectionDlg::kParity,
                  CRangePolePrismConnectionDlg::kStopBits})
    EXPECT_FALSE(Enabled(*page, id)) << id;
  XMLTotalStation station;
  ASSERT_TRUE(ReadStation(station));
  EXPECT_EQ(station.Comms.ConnectionType, CString(L"Serial Remote")) << "written at once for the next probe";
  // Back to a cable: the choices come back.
  Choose(*page, CRangePolePrismConnectionDlg::kConnectVia, 0);
  EXPECT_TRUE(Enabled(*page, CRangePolePrismConnectionDlg::kDataBits));
  // Leaving must store the last choice and not the remote link written in between.
  Leave();
  ASSERT_TRUE(ReadStation(station));
  EXPECT_EQ(station.Comms.ConnectionType, CString(L"Serial Cable"));
}

TEST_F(ConnectionPage, WithoutEightBitParitySevenDataBitsDropNone)
{
  Station(L"Harbisk");
  Open();
  const int seven = IndexOf(page->DataBitsCombo(), 7);
  const int eight = IndexOf(page->DataBitsCombo(), 8);
  // Both entries must exist before they are chosen, as an index of -1 would clear the combo's
  // selection instead.
  ASSERT_GE(seven, 0);
  ASSERT_GE(eight, 0);
  Choose(*page, CRangePolePrismConnectionDlg::kDataBits, seven);
  // The parity list follows the data bits: None, whose data is 0, is gone at seven bits and is the
  // selected entry at eight.
  EXPECT_EQ(IndexOf(page->ParityCombo(), 0), -1) << "no \"None\" at seven bits";
  Choose(*page, CRangePolePrismConnectionDlg::kDataBits, eight);
  EXPECT_EQ(page->ParityCombo().GetCurSelItemData(), 0u) << "\"None\" at eight bits";
  EXPECT_EQ(ItemText(page->ParityCombo(), page->ParityCombo().GetCurSel()), L"None");
  // At eight bits None is fixed: the combo shows it but takes no choice.
  EXPECT_FALSE(Enabled(*page, CRangePolePrismConnectionDlg::kParity));
}

TEST_F(ConnectionPage, TheRemoteControlBoxGivesTheChannel)
{
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked);
    Fresh();
    // 2147483647, the largest 32-bit int, is the channel value that leaves the box unchecked, and
    // 1 checks it. The box is then flipped, so each pass must store the value the other one
    // started from.
    Station(CMireloTS::StaticIdentifier(), 1, L"Serial Cable", checked ? 1 : 2147483647);
    Open();
    EXPECT_TRUE(ShownIn(*page, CRangePolePrismConnectionDlg::kUseRC)) << "a sister-brand instrument";
    EXPECT_EQ(page->UseRCCheck().GetCheck() == BST_CHECKED, checked);
    // The user flips it.
    page->UseRCCheck().SetCheck(checked ? BST_UNCHECKED : BST_CHECKED);
    Leave();
    XMLTotalStation station;
    ASSERT_TRUE(ReadStation(station));
    EXPECT_EQ(station.RCChannel, checked ? 2147483647 : 1);
  }
}

TEST_F(ConnectionPage, ASisterBrandOnBluetoothHasNoSerialSettingsToChoose)
{
  for (bool bluetooth : {false, true}) {
    SCOPED_TRACE(bluetooth);
    Fresh();
    page->bluetoothSister = bluetooth;
    // The record is the same both times, so the difference comes from the probe's own answer about
    // its link.
    Station(CMireloTS::StaticIdentifier());
    Open();
    for (UINT id : {CRangePolePrismConnectionDlg::kBaud, CRangePolePrismConnectionDlg::kDataBits,
                    CRangePolePrismConnectionDlg::kStopBits, CRangePolePrismConnectionDlg::kParity})
      EXPECT_EQ(Enabled(*page, id), !bluetooth) << id;
  }
}

TEST_F(ConnectionPage, LeavingStoresTheSerialSettingsAndTellsAChange)
{
  Station(CHalvexRoboticTS::StaticIdentifier());
  Open();
  EXPECT_FALSE(page->ReloadRequired());
  // Picks the last entry; the assertion makes sure that there is more than one to choose from.
  const int baud = page->BaudCombo().GetCount() - 1;
  ASSERT_GT(baud, 0);
  Choose(*page, CRangePolePrismConnectionDlg::kBaud, baud);
  Leave();
  XMLTotalStation station;
  ASSERT_TRUE(ReadStation(station));
  EXPECT_EQ(station.Comms.BaudRateIndex, baud);
  // The record has room for ten rates, so a longer combo is compared up to there.
  for (int i = 0; i < page->BaudCombo().GetCount() && i < 10; ++i)
    EXPECT_EQ(station.Comms.BaudRate[i], page->BaudCombo().GetItemData(i)) << i;
  EXPECT_TRUE(page->ReloadRequired());
  // Back to the page and Next again, nothing touched: the link still differs from the one the
  // wizard found.
  Enter();
  // On this visit the stored settings already hold the new rate, so a comparison with them would
  // find no change and lose the reload.
  Leave();
  EXPECT_TRUE(page->ReloadRequired()) << "after Back and Next";
}

} // namespace rangepolepagestest
