// The diagnostics pages on a headless screen: the value boxes bound to their edits (an empty
// label hides the edit), the labels from the tables and the string table, the refresh on every
// timer message, a page without boxes, and the dual-receiver page that fills its vector on
// opening and its attitude on the receiver's position messages, by the slope sensor's axis.
#include "SimTestSupport.h"

#include "dovrel/gnss/DiagnosticsDlg.h"
#include "dovrel/gnss/OstrevelGPSDiagnosticsDlg.h"
#include "dovrel/mc/SensorData.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/WinUser.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace diagnostics_pages_test {

using dlgtest::Pump;
using simtest::MachineFileWith;

// Reads a child control's text into a zeroed buffer. When nothing is copied the result is an empty
// string, so an expected L"" holds for an empty control and for an id without a control alike.
// Text beyond 127 characters is cut.
std::wstring TextOf(CWnd& page, int id)
{
  wchar_t buffer[128] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), buffer, 128);
  return buffer;
}

// IsWindowVisible also needs each parent to be visible, so this answers for a box only after the
// host exists with WS_VISIBLE and Open has shown the page.
bool Visible(CWnd& page, int id)
{
  return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, id)) != FALSE;
}

class DiagnosticsPages : public dlgtest::DialogFixture {
protected:
  // A host window for the pages (they are child dialogs).
  void SetUp() override
  {
    // The base fixture goes first here and last in TearDown, so the host window lives entirely
    // within its set-up.
    dlgtest::DialogFixture::SetUp();
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override
  {
    // Destroying the host takes along a page window that a failed test left open; the Pump then
    // handles what is still queued before the base fixture ends.
    if (host)
      ::DestroyWindow(host);
    Pump();
    dlgtest::DialogFixture::TearDown();
  }
  // A failed ASSERT_TRUE returns from this helper alone, so the calling test carries on with a
  // page that has no window.
  template <class Page> void Open(Page& page)
  {
    ASSERT_TRUE(page.Create(page.GetTemplateId(), CWnd::FromHandle(host)));
    page.ShowWindow(SW_SHOW);
    Pump();
  }
  HWND host = nullptr;
};

// The page keeps a pointer to the data, not a copy: the values changed after opening appear at the
// next refresh. The data is declared before the page and so outlives it.
TEST_F(DiagnosticsPages, TheGyroPageShowsTenOfItsFourteenBoxesAndRefreshesOnAnyTimer)
{
  mc::CSensorData data;
  data.timestamp = 1234;
  data.value4 = 0.25; // sigma pitch
  data.pitchValidText = L"true";
  CGyroDiagnosticsDlg page(&data, nullptr);
  EXPECT_EQ(page.TabName(), L"Gyro");
  ASSERT_EQ(page.Boxes().size(), 14u);
  Open(page);
  int shown = 0;
  // Ties each box's visibility to its label: of the fourteen boxes the ten with a label must be
  // visible and the four with an empty one hidden.
  for (const auto& box : page.Boxes()) {
    const bool visible = Visible(page, box->ControlId());
    shown += visible;
    EXPECT_EQ(visible, !box->Label().empty()) << box->ControlId();
    EXPECT_EQ(TextOf(page, box->LabelId()), box->Label()) << box->LabelId();
  }
  EXPECT_EQ(shown, 10);
  EXPECT_EQ(TextOf(page, 16292), L"Status");
  EXPECT_EQ(TextOf(page, 16348), L"Timestamp");
  EXPECT_EQ(TextOf(page, 16347), L"1234");
  EXPECT_EQ(TextOf(page, 16369), L"true");

  // The live values change; any timer message shows them.
  data.timestamp = 98765;
  data.pitchValidText = L"false";
  // An unset number has to show as an empty edit, not as the value of the GEO_UNSET marker.
  data.value4 = GEO_UNSET;
  // SendMessage returns after the handler has run, so the texts can be read without a Pump. The id
  // is an arbitrary one instead of kRefreshTimer, because the refresh must not depend on it.
  page.SendMessage(WM_TIMER, 4242, 0);
  EXPECT_EQ(TextOf(page, 16347), L"98765");
  EXPECT_EQ(TextOf(page, 16369), L"false");
  EXPECT_EQ(TextOf(page, 16357), L"");
  // The Log button does nothing.
  page.SendMessage(WM_COMMAND, MAKEWPARAM(CGyroDiagnosticsDlg::kLogButton, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, CGyroDiagnosticsDlg::kLogButton)));
  page.DestroyWindow();
  EXPECT_EQ(page.m_hWnd, nullptr);
}

TEST_F(DiagnosticsPages, TheDualReceiverPageLabelsComeFromTheTableAndTheStrings)
{
  mc::CDravikAttitudeData data;
  data.iterations = 17;
  data.circleStateText = L"Converged";
  CHDDiagnosticsDlg page(&data, nullptr);
  EXPECT_EQ(page.TabName(), L"Uskrenn");
  ASSERT_EQ(page.Boxes().size(), 18u);
  Open(page);
  EXPECT_EQ(TextOf(page, 16119), L"Calculated pitch:");
  EXPECT_EQ(TextOf(page, 16120), L"Calculated roll:");
  EXPECT_EQ(TextOf(page, 16129), L"Calculated heading:");
  EXPECT_EQ(TextOf(page, 16036), L"Convergence iterations:");
  EXPECT_EQ(TextOf(page, 16126), L"Center Elevation");
  EXPECT_EQ(TextOf(page, 16292), L"Status");
  EXPECT_EQ(TextOf(page, 16274), L"Settings");
  EXPECT_EQ(TextOf(page, 15579), L"17");
  EXPECT_EQ(TextOf(page, 16379), L"Converged");
  // Unlike the gyro page, this one has to show all of its 18 boxes.
  for (const auto& box : page.Boxes())
    EXPECT_TRUE(Visible(page, box->ControlId())) << box->ControlId();
  page.DestroyWindow();
}

TEST_F(DiagnosticsPages, APageWithoutBoxesOpensTicksAndCloses)
{
  // Without data the page makes no boxes, so opening, the timer refresh and a direct Update all
  // have to cope with an empty list.
  CGyroDiagnosticsDlg page(nullptr, nullptr);
  EXPECT_TRUE(page.Boxes().empty());
  Open(page);
  page.SendMessage(WM_TIMER, CDiagnosticsDlg::kRefreshTimer, 0);
  page.Update();
  page.DestroyWindow();
  EXPECT_EQ(page.m_hWnd, nullptr);
}

TEST_F(DiagnosticsPages, APageDeletesItsBoxesWhole)
{
  // A box with a member of its own: deleted through the base, its whole destructor runs.
  struct CountedBox : CStringEditBox {
    // In destroyed(destroyed) the outer name is the reference member and the inner one the
    // parameter, so each box counts into the test's own variable.
    CountedBox(const std::wstring* value, int& destroyed)
        : CStringEditBox(16349, 16350, L"Counted", value), destroyed(destroyed)
    {
    }
    // The override compiles only because the base destructor is virtual, which is also what lets a
    // delete through the base pointer reach this body.
    ~CountedBox() override { ++destroyed; }
    int& destroyed;
  };
  // Both variables stand outside the inner scope because the boxes refer to them until the page's
  // destructor has run.
  int destroyed = 0;
  std::wstring value = L"x";
  {
    // No window is created for this page, so the deletion has to come from the page's destructor
    // and not from closing a window.
    CDiagnosticsDlg page(CGyroDiagnosticsDlg::kTemplate, nullptr);
    page.Add(new CountedBox(&value, destroyed));
    page.Add(new CountedBox(&value, destroyed));
    // A null box is ignored, which leaves two boxes in the list.
    page.Add(nullptr);
    EXPECT_EQ(page.Boxes().size(), 2u);
  }
  EXPECT_EQ(destroyed, 2);
}

// Opens the receiver's protected state to the tests, so that comms state, attitude and slope axis
// can be set without a link.
class OstrevelReceiver : public CGPS {
public:
  explicit OstrevelReceiver(CXMLMachineFile& file) : CGPS(L"Body", file, nullptr) {}
  // Disconnects while this class still exists, so the CGPS destructor starts on a disconnected
  // receiver even after a test has set it connected.
  ~OstrevelReceiver() override { SetGPSCommsState(COMMS_DISCONNECTED); }
  void SetState(CommsState state) { SetGPSCommsState(state); }
  // Stores the values without notifying anybody; a test has to send the position message itself
  // before a page can pick them up.
  void SetAttitude(double orientation, double pitch, int iterations)
  {
    StoreAntennaOrientation(orientation);
    StoreAntennaPitch(pitch);
    StoreConvergenceIterations(iterations);
  }
  double AntennaOrientation() override { return StoredAntennaOrientation(); }
  CSlopeSensor* Slope() { return DualSlopeSensor(); }
};

TEST_F(DiagnosticsPages, TheOstrevelPageWaitsForAConnectedReceiver)
{
  auto file = MachineFileWith(simtest::Record());
  OstrevelReceiver gps(*file);
  geo_vector vector{3.0, 4.0, 1.0};
  gps.SetDualAntennaVector(vector);
  COstrevelGPSDiagnosticsDlg page(&gps, nullptr);
  EXPECT_EQ(page.TabName(), L"Ostrevel");
  Open(page);
  EXPECT_EQ(TextOf(page, 16121), L"Ostrevel vector direction:");
  EXPECT_EQ(TextOf(page, 16127), L"Raw WGS84 heading:");
  // The vector was set before opening, so the unset length shows that the missing connection holds
  // it back.
  EXPECT_EQ(page.m_vectorLength.m_value, GEO_UNSET);
  EXPECT_EQ(TextOf(page, 15586), L"");
  gps.SetAttitude(1.0, 0.05, 9);
  // Sent straight to the page, so its handler runs whether or not the page is among the receiver's
  // attached windows.
  page.SendMessage(PSM_NEW_POSITION_FAST, 0, 0);
  EXPECT_EQ(page.m_calculatedHeading.m_value, GEO_UNSET);
  EXPECT_EQ(page.m_iterations.Value(), INT_MAX); // empty
  page.DestroyWindow();
}

TEST_F(DiagnosticsPages, TheOstrevelPutsTheAttitudeAngleIntoPitchOrRollByTheSlopeAxis)
{
  struct Case {
    SlopeSensorAxis axis;
    bool intoRoll;
  };
  // Each case gets a new receiver and page, so the angle box that must not be written still holds
  // GEO_UNSET and can be checked for it.
  for (const Case& c : {Case{SLOPE_AXIS_MAIN, false}, Case{SLOPE_AXIS_CROSS, true}}) {
    auto file = MachineFileWith(simtest::Record());
    OstrevelReceiver gps(*file);
    geo_vector vector{3.0, 4.0, 1.0};
    gps.SetDualAntennaVector(vector);
    // The connection must be there before Open, since the vector is read at opening.
    gps.SetState(COMMS_CONNECTED);
    gps.Slope()->SetAxis(c.axis);
    auto page = std::make_unique<COstrevelGPSDiagnosticsDlg>(&gps, nullptr);
    Open(*page);
    EXPECT_DOUBLE_EQ(page->m_vectorLength.m_value, geo_vector_len(vector));
    EXPECT_DOUBLE_EQ(page->m_vectorX.m_value, 3.0);
    EXPECT_DOUBLE_EQ(page->m_vectorZ.m_value, 1.0);
    EXPECT_DOUBLE_EQ(page->m_vectorDirection.m_value, geo_vector_direction(vector));
    EXPECT_NE(TextOf(*page, 15586), L"");

    gps.SetAttitude(1.0, 0.05, 9);
    // The position message goes through the receiver's attached windows.
    gps.NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
    Pump();
    EXPECT_DOUBLE_EQ(page->m_calculatedHeading.m_value, 1.0);
    EXPECT_EQ(page->m_iterations.Value(), 9);
    EXPECT_DOUBLE_EQ(page->m_rawHeading.m_value, geo_vector_direction(vector));
    EXPECT_DOUBLE_EQ(page->m_rawPitch.m_value, geo_vector_gradient(vector));
    if (c.intoRoll) {
      EXPECT_DOUBLE_EQ(page->m_calculatedRoll.m_value, 0.05);
      EXPECT_EQ(page->m_calculatedPitch.m_value, GEO_UNSET);
    } else {
      EXPECT_DOUBLE_EQ(page->m_calculatedPitch.m_value, 0.05);
      EXPECT_EQ(page->m_calculatedRoll.m_value, GEO_UNSET);
    }
    EXPECT_EQ(TextOf(*page, 15579), L"9");
    // The vector is not refreshed after opening.
    geo_vector other{1.0, 0.0, 0.0};
    // The new vector has an x of 1.0, so the 3.0 expected below can only be the value taken at
    // opening.
    gps.SetDualAntennaVector(other);
    gps.NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
    Pump();
    EXPECT_DOUBLE_EQ(page->m_vectorX.m_value, 3.0);
    // Closed, the page leaves the receiver's windows.
    page->DestroyWindow();
    // Nothing is compared here: the round passes when the message no longer reaches the closed
    // page, whose object still exists.
    gps.NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
    Pump();
  }
}

} // namespace diagnostics_pages_test
