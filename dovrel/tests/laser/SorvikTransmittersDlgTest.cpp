// The project's transmitters dialog on a headless screen with real clicks and keys: a
// transmitter moved between channel tabs, a channel left inactive, a channel without a control
// point, the control point search, deleting from the list, and Cancel leaving the project alone.
#include "dovrel/laser/SorvikTransmittersDlg.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace sorviktxtest;
using ProjectTxDlg = CSorvikTransmittersDlg;

// Handed to ScopedSite as a maker rather than a ready list, because Station looks up calibration
// point positions, which exist only once the site has added its points.
std::vector<CSorvikTransmitterParams> ProjectTxStations()
{
  // TX-A is on channel 1 over point 1 (CP1) and TX-B on channel 2 over point 2 (CP2). TX-C gets
  // channel 0 and point -1, so it is not set up, its m_channel is -1 and it has no position.
  return {Station(L"TX-A", 1, 1, 1.234, 0), Station(L"TX-B", 2, 2, 2.0, 1), Station(L"TX-C", 0, -1, 0.0, 1)};
}

class SorvikTransmittersDlgTest : public TxDialogFixture {
protected:
  // Tab indexes count from 0 while channels count from 1: index 1 is channel 2 and index 2 is
  // channel 3. Index 4 is the tab with the transmitter list.
  static void ClickTab(ProjectTxDlg& dlg, int index)
  {
    CRect r;
    // The rectangle is in the tab control's own client coordinates, so the click goes to that
    // window and not to the dialog. A failed assertion returns from this helper only; the calling
    // step goes on.
    ASSERT_TRUE(dlg.Tabs().GetItemRect(index, &r));
    dlgtest::Click(dlg.Tabs().m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  testsupport::ModalScript script;
};

} // namespace

TEST_F(SorvikTransmittersDlgTest, OpensOnTheFirstChannel)
{
  ScopedSite site(ProjectTxStations);
  ProjectTxDlg dlg;
  std::wstring transmitter, point, title;
  // Starts as true so that the check below fails if the step never runs.
  bool listShown = true;
  // The steps are handed over before DoModal, which returns only when the dialog closes. The
  // controls are read inside the step because their windows exist only while the dialog is up.
  script.Run({[&] {
    transmitter = Chosen(dlg.m_hWnd, ProjectTxDlg::kTransmitter);
    point = Chosen(dlg.m_hWnd, ProjectTxDlg::kControlPoint);
    listShown = ::IsWindowVisible(dlg.List().m_hWnd) != FALSE;
    wchar_t text[64] = {};
    ::GetWindowTextW(dlg.m_hWnd, text, 64);
    title = text;
    ClickCentre(dlg.CancelButton()->m_hWnd);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(title, L"pzGPS Transmitters");
  EXPECT_EQ(transmitter, L"TX-A");
  EXPECT_EQ(point, L"CP1");
  EXPECT_FALSE(listShown);
}

TEST_F(SorvikTransmittersDlgTest, ChoosingChannelOnesTransmitterOnChannelTwoMovesIt)
{
  ScopedSite site(ProjectTxStations);
  ProjectTxDlg dlg;
  // Entry 0 of the transmitter list means no transmitter, so entry n is station n - 1: entry 1
  // picks TX-A.
  script.Run({[&] { ClickTab(dlg, 1); }, [&] { Pick(dlg.m_hWnd, ProjectTxDlg::kTransmitter, 1); },
              [&] { ClickCentre(dlg.OkButton()->m_hWnd); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  const auto& stations = ScopedSite::Stations();
  EXPECT_EQ(sorvik_ui::StationOnChannel(stations, 2), 0);
  // StationOnChannel gives an index into the stations, or -1 when the channel has none.
  EXPECT_EQ(sorvik_ui::StationOnChannel(stations, 1), -1);
  EXPECT_EQ(stations[1].m_stationSetUp, 0) << "TX-B left channel 2";
}

TEST_F(SorvikTransmittersDlgTest, ChannelNotActiveAndLeavingTheTabUnassignsItsStation)
{
  ScopedSite site(ProjectTxStations);
  ProjectTxDlg dlg;
  script.Run({[&] { Pick(dlg.m_hWnd, ProjectTxDlg::kTransmitter, 0); }, [&] { ClickTab(dlg, 4); },
              [&] { ClickCentre(dlg.OkButton()->m_hWnd); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(ScopedSite::Stations()[0].m_stationSetUp, 0);
  EXPECT_EQ(sorvik_ui::StationOnChannel(ScopedSite::Stations(), 2), 1);
}

TEST_F(SorvikTransmittersDlgTest, AChannelWithoutAControlPointLeavesThePositionUnset)
{
  ScopedSite site(ProjectTxStations);
  ProjectTxDlg dlg;
  // Entry 3 is TX-C, the station made without a position, and no step picks a control point for
  // it.
  script.Run({[&] { ClickTab(dlg, 2); }, [&] { Pick(dlg.m_hWnd, ProjectTxDlg::kTransmitter, 3); },
              [&] { ClickCentre(dlg.OkButton()->m_hWnd); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  const CSorvikTransmitterParams& c = ScopedSite::Stations()[2];
  EXPECT_EQ(c.m_stationSetUp, 1);
  EXPECT_EQ(c.m_channel, 3);
  EXPECT_FALSE(sorvik_ui::HasPosition(c));
}

TEST_F(SorvikTransmittersDlgTest, SearchSelectsTheMatchOrThePointBeforeTheTextAndKeepsItOtherwise)
{
  const struct {
    const wchar_t* typed;
    const wchar_t* selected;
  } cases[] = {
      {L"CP2", L"CP2"}, // exact
      {L"Bz", L"Base"}, // between "Base" and "CP1": the earlier of the two
      {L"AAA", L"CP1"}, // before every name: the selection stays
      {L"ZZZ", L"CP1"}, // after every name: no pair brackets it
  };
  for (const auto& c : cases) {
    // The points are listed "Base", "CP1", "CP2"; TX-A stands over "CP1".
    ScopedSite site(ProjectTxStations);
    // Each case gets a fresh site and dialog, so a selection left by one search can't carry into
    // the next.
    ProjectTxDlg dlg;
    std::wstring selected, before;
    script.Run({[&] {
                  before = Chosen(dlg.m_hWnd, ProjectTxDlg::kControlPoint);
                  // The click opens the keypad inside this step, so the next step answers the
                  // keypad and the one after it sees the dialog again.
                  Press(dlg.m_hWnd, ProjectTxDlg::kSearch);
                },
                [&] { KeypadAnswers(c.typed); },
                [&] {
                  selected = Chosen(dlg.m_hWnd, ProjectTxDlg::kControlPoint);
                  ClickCentre(dlg.CancelButton()->m_hWnd);
                }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.typed;
    // The cases that expect the selection to stay prove something only if it was CP1 before the
    // search.
    EXPECT_EQ(before, L"CP1") << c.typed;
    EXPECT_EQ(selected, c.selected) << c.typed;
  }
}

TEST_F(SorvikTransmittersDlgTest, CancelAfterEditsAndDeletionsLeavesTheProjectAsItWas)
{
  ScopedSite site(ProjectTxStations);
  ProjectTxDlg dlg;
  int rowsAfterDelete = -1;
  script.Run({[&] { Pick(dlg.m_hWnd, ProjectTxDlg::kTransmitter, 3); }, [&] { ClickTab(dlg, 4); },
              [&] { ClickRow(dlg.List(), 1); },
              [&] {
                // Set before the press, because the confirmation box comes up while the click is
                // being handled.
                answer = IDOK;
                Press(dlg.m_hWnd, ProjectTxDlg::kDelete);
              },
              [&] {
                rowsAfterDelete = dlg.List().GetItemCount();
                ClickCentre(dlg.CancelButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(rowsAfterDelete, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Delete transmitter information ?");
  const auto& stations = ScopedSite::Stations();
  // Two rows were left in the dialog's list, yet the project still holds all three stations, with
  // TX-A on channel 1 despite the pick of TX-C there.
  ASSERT_EQ(stations.size(), 3u);
  EXPECT_EQ(sorvik_ui::StationOnChannel(stations, 1), 0);
  EXPECT_EQ(sorvik_ui::StationOnChannel(stations, 2), 1);
}
