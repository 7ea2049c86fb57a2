// The diagnostics pages of the Navitronic family on a headless screen. The CAN controllers' page,
// made through GetDiagnosticPages on a host dialog: the frame bytes in hexadecimal, the decoded
// values and counters, the status bits, what a tick leaves alone, and what the Niveltronic mode
// hides. The serial controller's page on a host dialog, fed by a source of values: the texts of
// the status byte and error code, and the captions that follow the sensor mode.
#include "dovrel/machine_controllers/NavitronicCANDiagnosticsDlg.h"

#include "dovrel/machine_controllers/Navitronic.h"
#include "dovrel/machine_controllers/NavitronicCAN.h"
#include "dovrel/machine_controllers/NavitronicDiagnosticsDlg.h"
#include "dovrel/machine_controllers/Niveltronic3D.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace navitronic_pages_tests {
namespace {

// Feeds a frame straight into the controller's packet handler, so decoding can be tested with no
// bus open. The inherited constructors let it stand in for whichever controller it wraps. The
// this-> is needed because the base depends on the template parameter, and an unqualified
// HandlePacket would not be looked up there.
template <class Controller> class PageController : public Controller {
public:
  using Controller::Controller;
  void Receive(tagCAN_PACKET frame) { this->HandlePacket(frame); }
};

using Page = CNavitronicCANDiagnosticsDlg;

// Returns a copy of the text, so the result outlives the local CString. The tests read an empty
// string as a field the page has not written yet.
std::wstring ItemText(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

// IsWindowVisible also needs the parents to be visible, so this means something only after the
// page has been shown, as OpenPage does. An id with no control on the page counts as not visible.
bool Visible(CWnd& page, UINT id)
{
  CWnd* item = page.GetDlgItem(static_cast<int>(id));
  return item && item->IsWindowVisible();
}

// SendMessage returns after the page has handled the message, so fields can be read on the next
// line without waiting for a real timer. The default id is that of the CAN page; serial page tests
// that leave it out need their page to answer to the same id.
void Tick(CWnd& page, UINT_PTR id = Page::kTimer)
{
  page.SendMessage(WM_TIMER, id, 0);
}

class NavitronicPagesTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    // The expected texts carry their unit, such as 2.500m, so the distance unit is fixed before a
    // page formats anything.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }

  // The controller's page, created on a host dialog of this library's resources and shown.
  template <class Controller> Page* OpenPage(Controller& controller)
  {
    dlgtest::CSampleDlg* host = Open(15006);
    std::vector<VU21TabDialog*> pages;
    // The controller hands over a page object whose window does not exist yet; Create below makes
    // it.
    controller.GetDiagnosticPages(pages, host);
    // The ASSERT macros of gtest work only in functions returning void, so a failure is recorded
    // here and reported as nullptr. Callers have to check the result before using it.
    EXPECT_EQ(pages.size(), 1u);
    auto* page = pages.empty() ? nullptr : dynamic_cast<Page*>(pages[0]);
    EXPECT_NE(page, nullptr);
    if (!page)
      return nullptr;
    EXPECT_TRUE(page->Create(Page::IDD, host));
    // Without this, the visibility checks would see each control as hidden, whatever the page's
    // mode.
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return page;
  }

  dlgtest::KeptUnits units_;
  CXMLMachineFile file_;
};

TEST_F(NavitronicPagesTest, NavitronicPageShowsBytesValuesCountsAndBits)
{
  PageController<CNavitronicCAN> nav(file_, NAVITRONIC_CAN_SENSOR_OTHER);
  // Values are little-endian: C4 09 is 0x09C4 = 2500 mm, shown as 2.500m, and 10 27 is 0x2710 =
  // 10000 mm, shown as 10.000m. The frames arrive before the page exists, so the page has to take
  // them from what the controller kept.
  nav.Receive(CanFrame(0x1C3, 0, 8, {0xC4, 0x09, 0x10, 0x27, 0, 0, 0xAB, 0xCD}));
  // Bytes 4 to 7 hold two signed values in tenths of a millimetre: 0x2710 = 10000 gives 1.000m,
  // and 0xD8F0 = -10000 gives -1.000m.
  nav.Receive(CanFrame(0x2C3, 0, 8, {0, 0, 0, 0, 0x10, 0x27, 0xF0, 0xD8}));
  // Byte 1 is shown both as hexadecimal 07 and as decimal 7. Byte 3, 0xFF, is -1 mm, byte 4 is 2
  // mm, and byte 7, 0x2A, appears as 42.
  nav.Receive(CanFrame(0x3C3, 0, 8, {0x85, 0x07, 0x51, 0xFF, 0x02, 0, 0, 0x2A}));
  Page* page = OpenPage(nav);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"Navitronic CAN");
  EXPECT_FALSE(page->NiveltronicMode());
  EXPECT_EQ(ItemText(*page, Page::kFirstByteIds[4]), L"") << "nothing before the first tick";

  Tick(*page, 70);
  EXPECT_EQ(ItemText(*page, Page::kFirstByteIds[4]), L"") << "another timer is ignored";

  Tick(*page);
  // The id of byte n is the frame's first id plus n, so a frame's eight fields need consecutive
  // ids. Entries 4, 5 and 6 are the received frames 0x1C3, 0x2C3 and 0x3C3; the checked bytes of
  // entries 0 and 3 show 00 because nothing was sent. The three counters at 1 match the three
  // frames received.
  const std::pair<UINT, const wchar_t*> bytes[] = {
      {Page::kFirstByteIds[0], L"00"},
      {Page::kFirstByteIds[3] + 2, L"00"},
      {Page::kFirstByteIds[4], L"c4"},
      {Page::kFirstByteIds[4] + 7, L"cd"},
      {Page::kFirstByteIds[5] + 4, L"10"},
      {Page::kFirstByteIds[6] + 1, L"07"},
      {Page::kFirstByteIds[6] + 2, L"51"},
      {15346, L"85"},
      {15348, L"51"},
      {15596, L"00"},
      {15534, L"00"},
      {15347, L"7"},
      {15353, L"42"},
      {15873, L"1"},
      {15689, L"1"},
      {15636, L"1"},
      {15651, L"0"},
      {15857, L"0"},
  };
  for (const auto& [id, text] : bytes)
    EXPECT_EQ(ItemText(*page, id), text) << id;
  EXPECT_EQ(ItemText(*page, 15626), L"2.500m");
  EXPECT_EQ(ItemText(*page, 15627), L"10.000m");
  EXPECT_EQ(ItemText(*page, 15618), L"1.000m");
  EXPECT_EQ(ItemText(*page, 15619), L"-1.000m");
  EXPECT_EQ(ItemText(*page, 15349), L"-0.001m") << "byte 3 as a signed byte";
  EXPECT_EQ(ItemText(*page, 15350), L"0.002m");
  // Bits 0, 4 and 6 of 0x3C3 byte 2 (0x51).
  const bool bits[7] = {true, false, false, false, true, false, true};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kCheckIds[i]), bits[i] ? BST_CHECKED : BST_UNCHECKED) << i;

  // The mounting puts 1 in 0x263 byte 2 once the frame went out; with no link it never does.
  nav.SetRamPrismDistances(1.0, 2.0);
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15519), L"0");
  EXPECT_EQ(ItemText(*page, 15596), L"00");

  // Bytes that did not change are not written again; those that did are.
  page->SetDlgItemText(Page::kFirstByteIds[4], L"zz");
  page->SetDlgItemText(15346, L"zz");
  page->SetDlgItemText(Page::kFirstByteIds[6] + 1, L"zz");
  nav.Receive(CanFrame(0x3C3, 0, 8, {0x85, 0x02, 0x00}));
  // Byte 0 is 85 in both 0x3C3 frames, so its overwritten text stays, while byte 1 goes from 07 to
  // 02 and is written. The page therefore compares with the bytes it last showed, not with the
  // text in the window. The counter still rises to 2, as it counts frames and not changes.
  Tick(*page);
  EXPECT_EQ(ItemText(*page, Page::kFirstByteIds[4]), L"zz");
  EXPECT_EQ(ItemText(*page, 15346), L"zz");
  EXPECT_EQ(ItemText(*page, Page::kFirstByteIds[6] + 1), L"02");
  EXPECT_EQ(ItemText(*page, 15347), L"2");
  EXPECT_EQ(ItemText(*page, 15636), L"2");
  EXPECT_EQ(page->IsDlgButtonChecked(Page::kCheckIds[0]), BST_UNCHECKED);
  // A changed decoded value is written again even when its field was changed behind the page's
  // back; an unchanged one is left.
  page->SetDlgItemText(15626, L"zz");
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15626), L"zz");
  // E8 03 is 0x03E8 = 1000 mm, which differs from the 2500 mm shown before, so the field is
  // written again.
  nav.Receive(CanFrame(0x1C3, 0, 8, {0xE8, 0x03}));
  Tick(*page);
  EXPECT_EQ(ItemText(*page, 15626), L"1.000m");
  // The counterpart of the Niveltronic test: these controls are on view in Navitronic mode.
  EXPECT_TRUE(Visible(*page, Page::kFirstByteIds[1]));
  EXPECT_TRUE(Visible(*page, 15626));
  // This page came from the controller and is ended through it, unlike the pages built on the
  // stack below, which destroy their own window. The page pointer must not be used after this
  // call.
  nav.EndDiagnostics();
}

// The sent frames: the page decodes what the controller last sent.
TEST_F(NavitronicPagesTest, SentFramesAreDecoded)
{
  // A link of its own, so the frames are sent and kept.
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  struct Linked : PageController<CNavitronicCAN> {
    using PageController<CNavitronicCAN>::PageController;
    void UsePortBase(WORD base)
    {
      // Has to be set before OpenComms, so that the controller's link meets the peer's ports.
      m_emulatorPortBase = base;
      m_emulatorReadWaitMs = 10;
    }
  } nav(file_, NAVITRONIC_CAN_SENSOR_OTHER);
  nav.UsePortBase(peer.PortBase());
  ASSERT_TRUE(nav.OpenComms());
  nav.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.25, false);
  nav.SetImplementElevation(IMPLEMENT_CONTROL_RIGHT, -0.125, false);
  // Sent as the speed times 6000, so 0.25 becomes the 1500 expected below.
  nav.SetVelocity(0.25);
  nav.SetSteerRadius(static_cast<SteeringControlPosition>(0), 150.0);
  nav.SendElevationData();
  nav.SetCrossTrackError(static_cast<SteeringControlPosition>(4), -0.05);
  nav.SetTableExtension(IMPLEMENT_CONTROL_LEFT, 3.25);
  nav.SendSteeringData();
  nav.SetStationing(static_cast<SteeringControlPosition>(0), 512.5);
  nav.SetRamPrismDistances(1.5, -2.25);
  // The same distances again send no second frame: the mounting counter 15519 is expected to be 1
  // after both calls.
  nav.SetRamPrismDistances(1.5, -2.25);
  // Four frames are due: elevation, steering, stationing and one mounting frame. Waiting for them
  // here means that the page is read after the sends have reached the line, and the index tells
  // which one is missing.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(peer.NextFrame().has_value()) << i;
  Page* page = OpenPage(nav);
  ASSERT_NE(page, nullptr);
  Tick(*page);
  // The lengths come back as they were set, for example -0.125 as -0.125m. The right extension was
  // never set and shows 0.000m. The four send counters are at 1, while 15873, a receive counter,
  // stays at 0.
  const std::pair<UINT, const wchar_t*> fields[] = {
      {15495, L"0.250m"}, {15507, L"-0.125m"}, {15909, L"1500"},   {15747, L"150.000m"}, {15750, L"-0.050m"},
      {15663, L"3.250m"}, {15781, L"0.000m"},  {15905, L"0"},      {15829, L"512.500m"}, {15596, L"85"},
      {15510, L"0"},      {15534, L"01"},      {15812, L"1.500m"}, {15813, L"-2.250m"},  {15651, L"1"},
      {15857, L"1"},      {15838, L"1"},       {15519, L"1"},      {15873, L"0"},
  };
  for (const auto& [id, text] : fields)
    EXPECT_EQ(ItemText(*page, id), text) << id;
  // Byte 2 of the status frame is 1: not two-sensor mode, bit 3 and bit 7 clear.
  EXPECT_EQ(page->IsDlgButtonChecked(15169), BST_CHECKED);
  EXPECT_EQ(page->IsDlgButtonChecked(15174), BST_UNCHECKED);
  EXPECT_EQ(page->IsDlgButtonChecked(15156), BST_UNCHECKED);
  nav.EndDiagnostics();
  nav.CloseComms();
}

TEST_F(NavitronicPagesTest, NiveltronicPageHidesSteeringAndExtensions)
{
  PageController<CNiveltronic3D> niv(file_, NIVELTRONIC_3D_SENSOR_LEFT);
  // 0x7F has bits 0 to 6 set, so all seven check boxes must be checked at the end of the test.
  niv.Receive(CanFrame(0x3C3, 0, 8, {0x05, 0x00, 0x7F}));
  Page* page = OpenPage(niv);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TabName(), L"Niveltronic 3D");
  EXPECT_TRUE(page->NiveltronicMode());
  Tick(*page);
  for (int i = 0; i < 8; ++i)
    EXPECT_FALSE(Visible(*page, Page::kFirstByteIds[1] + i)) << i;
  EXPECT_FALSE(Visible(*page, 15857));
  for (UINT id : Page::kNiveltronicHidden)
    EXPECT_FALSE(Visible(*page, id)) << id;
  // Shows that the page itself is visible; otherwise the checks for hidden controls above would
  // pass on a page that was never shown.
  EXPECT_TRUE(Visible(*page, Page::kFirstByteIds[0]));
  EXPECT_TRUE(Visible(*page, 15873));
  // The hidden counter is left empty, not written as 0, so the tick skips it altogether.
  EXPECT_EQ(ItemText(*page, 15857), L"") << "no steering counter";
  EXPECT_EQ(ItemText(*page, 15873), L"0") << "the counter that stays 0";
  EXPECT_EQ(ItemText(*page, 15636), L"1");
  EXPECT_EQ(ItemText(*page, Page::kFirstByteIds[6] + 2), L"7f");
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(page->IsDlgButtonChecked(Page::kCheckIds[i]), BST_CHECKED) << i;
  niv.EndDiagnostics();
}

TEST_F(NavitronicPagesTest, PageWithoutControllerKeepsItsFirstValues)
{
  dlgtest::CSampleDlg* host = Open(15006);
  // The cast selects the constructor that takes a CAN controller. A tick must cope with the null
  // pointer and leave the fields empty.
  Page page(static_cast<CNavitronicCAN*>(nullptr), host);
  ASSERT_TRUE(page.Create(Page::IDD, host));
  Tick(page);
  EXPECT_EQ(ItemText(page, Page::kFirstByteIds[0]), L"");
  EXPECT_EQ(ItemText(page, 15651), L"");
  EXPECT_EQ(ItemText(page, 15626), L"");
  page.DestroyWindow();
}

TEST(NavitronicTexts, StatusAndErrorTextsWithUnknownForTheRest)
{
  using Dlg = CNavitronicDiagnosticsDlg;
  // Codes 0 to 8 are the known range probed here; 9 is the first value past it, and 200 and -1
  // check that far and negative values do not index outside the texts.
  const std::pair<int, const wchar_t*> statuses[] = {
      {0, L"No Error"},
      {1, L"Verbindungsfehler Navitronic\u00A9 mit Niveltronic"},
      {5, L"Error Width-Control MAX RH"},
      {6, L"Error linkage Navitronic\u00A9 <--> EXTERNAL 3DSystem"},
      {8, L"Error width sensor RH"},
      {9, L"Unknown"},
      {200, L"Unknown"},
      {-1, L"Unknown"},
  };
  for (const auto& [status, text] : statuses)
    EXPECT_EQ(Dlg::StatusText(status), CString(text)) << status;
  // The known codes have gaps: 9, 12, 14 and 15 lie below the known code 16 and still give
  // Unknown, so a range check alone would not be enough.
  const std::pair<int, const wchar_t*> errors[] = {
      {0, L"No Error"},     {2, L"3D FATAL"},   {8, L"W + S STOP"},      {9, L"Unknown"},
      {10, L"PZGPS ERROR"}, {11, L"GPS ERROR"}, {12, L"Unknown"},        {13, L"ELEVATION ERROR"},
      {14, L"Unknown"},     {15, L"Unknown"},   {16, L"STEERING ERROR"}, {17, L"Unknown"},
      {255, L"Unknown"},    {-3, L"Unknown"},
  };
  for (const auto& [code, text] : errors)
    EXPECT_EQ(Dlg::ErrorText(code), CString(text)) << code;
}

// The serial controller hands out its page through GetDiagnosticPages: the page reads the
// controller's own copies (nothing received or sent yet), and EndDiagnostics takes it away.
TEST_F(NavitronicPagesTest, TheSerialControllersPageReadsItsCopies)
{
  using Dlg = CNavitronicDiagnosticsDlg;
  CNavitronic serial(file_);
  dlgtest::CSampleDlg* host = Open(15006);
  std::vector<VU21TabDialog*> pages;
  serial.GetDiagnosticPages(pages, host);
  ASSERT_EQ(pages.size(), 1u);
  auto* page = dynamic_cast<Dlg*>(pages[0]);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->Create(Dlg::IDD, host));
  page->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  Tick(*page, Dlg::kTimer);
  // A 0 instead of an empty text shows that the tick did read the controller, although its link
  // was never opened.
  EXPECT_EQ(ItemText(*page, Dlg::kStatusCount), L"0");
  EXPECT_EQ(ItemText(*page, Dlg::kSingleCount), L"0");
  EXPECT_EQ(ItemText(*page, Dlg::kSteeringOffset), L"0");
  serial.EndDiagnostics();
  std::vector<VU21TabDialog*> again;
  // After EndDiagnostics the controller must be able to make a page afresh, as happens when the
  // diagnostics are opened a second time.
  serial.GetDiagnosticPages(again, host);
  EXPECT_EQ(again.size(), 1u);
}

TEST_F(NavitronicPagesTest, SerialPageShowsValuesAndCaptionsFollowTheSensorMode)
{
  using Dlg = CNavitronicDiagnosticsDlg;
  NavitronicDiagnostics values;
  values.statusPackets = 12;
  values.statusHeader = 0xF4;
  values.statusByte = 9;
  // 0x11 has bits 0 and 4 set, which are the two extension boxes expected to be checked; bit 1 is
  // clear.
  values.extensionState = 0x11;
  values.leftExtension = 2.5;
  values.errorCode = 12;
  values.cyclicHeader = 0xF1;
  // The two possible sources of the first field differ on purpose: in two-sensor mode the page
  // must show -0.250m and not the 0.0 of the single-sensor value.
  values.firstFieldTwo = -0.25;
  values.firstFieldSingle = 0.0;
  values.singleHeader = 0xB2;
  values.steeringOffset = -40;
  values.sensorMode = 0x77;
  int reads = 0;
  dlgtest::CSampleDlg* host = Open(15006);
  // The source captures values by reference, so a change made later in the test reaches the page
  // at its next tick. Both values and reads are declared before the page and so outlive it.
  Dlg page(
      [&](NavitronicDiagnostics& d) {
        ++reads;
        d = values;
        return true;
      },
      host);
  EXPECT_EQ(page.TabName(), L"Navitronic");
  ASSERT_TRUE(page.Create(Dlg::IDD, host));
  page.ShowWindow(SW_SHOW);
  dlgtest::Pump();
  // Creating the page may already read the source, so the count is taken here and the ignored
  // timer is measured against it, not against zero.
  const int afterBinding = reads;
  Tick(page, 68);
  EXPECT_EQ(reads, afterBinding) << "another timer is ignored";
  Tick(page);
  const std::pair<UINT, const wchar_t*> fields[] = {
      {Dlg::kStatusCount, L"12"},        {Dlg::kStatusHeader, L"0xf4"},  {Dlg::kStatusByte, L"9"},
      {Dlg::kStatusText, L"Unknown"},    {Dlg::kErrorCode, L"12"},       {Dlg::kErrorText, L"Unknown"},
      {Dlg::kCyclicHeader, L"0xf1"},     {Dlg::kSingleHeader, L"0xb2"},  {Dlg::kSteeringOffset, L"-40"},
      {Dlg::kLeftExtension, L"2.500m"},  {Dlg::kFirstField, L"-0.250m"}, {Dlg::kFirstCaption, L"Elev. L"},
      {Dlg::kSecondCaption, L"Elev. R"},
  };
  for (const auto& [id, text] : fields)
    EXPECT_EQ(ItemText(page, id), text) << id;
  EXPECT_EQ(page.IsDlgButtonChecked(Dlg::kExtensionBits[0]), BST_CHECKED);
  EXPECT_EQ(page.IsDlgButtonChecked(Dlg::kExtensionBits[1]), BST_UNCHECKED);
  EXPECT_EQ(page.IsDlgButtonChecked(Dlg::kExtensionBits[4]), BST_CHECKED);
  EXPECT_EQ(page.IsDlgButtonChecked(Dlg::kModeBits[0]), BST_CHECKED) << "two sensors";

  // One sensor from now on: the captions switch at the next tick; known texts replace Unknown.
  values.singleSensor = true;
  values.statusByte = 7;
  values.errorCode = 3;
  values.sensorMode = 0;
  Tick(page);
  // Only the captions are checked after the switch. Whether the first field is a length or a slope
  // is settled when the page is bound, which the next test covers.
  EXPECT_EQ(ItemText(page, Dlg::kFirstCaption), L"XSlope");
  EXPECT_EQ(ItemText(page, Dlg::kSecondCaption), L"Elev.");
  EXPECT_EQ(ItemText(page, Dlg::kStatusText), L"Error width sensor LH");
  EXPECT_EQ(ItemText(page, Dlg::kErrorText), L"ELEV STOP");
  EXPECT_EQ(page.IsDlgButtonChecked(Dlg::kModeBits[0]), BST_UNCHECKED);
  // Switching back shows that the captions follow the mode in both directions, not just once.
  values.singleSensor = false;
  Tick(page);
  EXPECT_EQ(ItemText(page, Dlg::kFirstCaption), L"Elev. L");
  EXPECT_EQ(ItemText(page, Dlg::kSecondCaption), L"Elev. R");
  page.DestroyWindow();
}

// Bound in single-sensor mode, the first elevation field is a slope edit.
TEST_F(NavitronicPagesTest, SerialPageBoundWithOneSensorShowsTheFirstFieldAsASlope)
{
  using Dlg = CNavitronicDiagnosticsDlg;
  NavitronicDiagnostics values;
  values.singleSensor = true;
  // The slope is held as an angle in radians: the tangent of atan(0.02) is 0.02, shown as 2.0%.
  values.firstFieldSingle = std::atan(0.02);
  // A decoy: if the page took the two-sensor value, the field would not read 2.0%.
  values.firstFieldTwo = 5.0;
  dlgtest::CSampleDlg* host = Open(15006);
  Dlg page(
      [&](NavitronicDiagnostics& d) {
        d = values;
        return true;
      },
      host);
  ASSERT_TRUE(page.Create(Dlg::IDD, host));
  Tick(page);
  EXPECT_EQ(ItemText(page, Dlg::kFirstField), L"2.0%");
  EXPECT_EQ(ItemText(page, Dlg::kFirstCaption), L"XSlope");
  page.DestroyWindow();

  // Without a source the page stays as it was made.
  Dlg empty(Dlg::Source{}, host);
  ASSERT_TRUE(empty.Create(Dlg::IDD, host));
  // The tick must notice that the source is empty and not call it.
  Tick(empty);
  EXPECT_EQ(ItemText(empty, Dlg::kStatusCount), L"");
  // The two-sensor caption is there before any values have been read, so it is the page's starting
  // state.
  EXPECT_EQ(ItemText(empty, Dlg::kFirstCaption), L"Elev. L");
  empty.DestroyWindow();
}

} // namespace
} // namespace navitronic_pages_tests
