// The QJ3 creation wizard walked by clicks on its buttons inside its modal loop: the pages it
// shows for a word of flags, Back and Next between them, the copy into the target, the summary
// and the name and path given on Finish.
#include "pemrin/WizardSheet.h"
#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "project/wizard/QJ3Wizard.h"
#include "project/wizard/QJ3WizardIds.h"
#include "project/wizard/QJ3WizardRoute.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace {

class QJ3WizardTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    const std::uint16_t layer = source.CreateNewLayer(L"Stakes", 1, L"1", 0);
    qj3_test::AddGridPoint(source, layer, 10, 20, 1, L"P1");
    qj3_test::AddGridPoint(source, layer, 11, 21, 2, L"P2");
    source.SetName(L"Quarry");
  }

  static void Click(CQJ3Wizard& wizard, int id)
  {
    HWND button = ::GetDlgItem(wizard.m_sheet->m_hWnd, id);
    RECT r{};
    ::GetWindowRect(button, &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  static CGeoPlane* FlatPlane(const wchar_t* name)
  {
    auto* plane = new CGeoPlane();
    plane->SetFlatPlane(geo_nee{0, 0, 5});
    const geo_nee perimeter[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    plane->SetPerimeter(CGeoPolyLine(perimeter, 4, 1));
    plane->SetName(CString(name));
    return plane;
  }

  CQJ3File source;
  CQJ3File target;
};

TEST_F(QJ3WizardTest, ExportOfSurfaceAndPointsWalksThreePagesAndFinishes)
{
  CQJ3Wizard wizard(&source, &target, qj3wiz_Export | qj3wiz_AddSurface | qj3wiz_AddPoints | qj3wiz_SelectAll);
  EXPECT_EQ(target.Name(), CString(L"Quarry")) << "the empty target name takes the source's";
  EXPECT_EQ(wizard.m_sheet->GetPageCount(), 3);
  EXPECT_EQ(wizard.m_pageNumbers[qj3wiz_Surface], 0);
  EXPECT_EQ(wizard.m_pageNumbers[qj3wiz_Points], 1);
  EXPECT_EQ(wizard.m_pageNumbers[qj3wiz_Summary], 2);
  EXPECT_EQ(wizard.m_pageNumbers[qj3wiz_Lines], -1);

  std::vector<int> seen;
  CString caption;
  CString summaryCaption;
  auto note = [&] { seen.push_back(wizard.m_sheet->GetActiveIndex()); };
  testsupport::ModalScript script;
  script.Run({note, [&] { Click(wizard, ID_WIZNEXT); }, note, [&] { Click(wizard, ID_WIZBACK); }, note,
              [&] { Click(wizard, ID_WIZNEXT); }, [&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] { Click(wizard, ID_WIZBACK); }, note, [&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] {
                wizard.m_sheet->GetWindowText(caption);
                CWnd* page = wizard.m_sheet->GetActivePage();
                page->GetDlgItemText(IDC_QJ3WIZ_SUMMARY_CAPTION, summaryCaption);
                page->SetDlgItemText(IDC_QJ3WIZ_NAME, L"Pit 3.qj3");
                page->SetDlgItemText(IDC_QJ3WIZ_FOLDER, L"/data");
              },
              [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 2, 1, 2}));
  EXPECT_EQ(caption, CString(L"Export Project Data"));
  EXPECT_EQ(summaryCaption, CString(L"Export:"));
  EXPECT_EQ(wizard.SummaryText(), CString(L"Point(s) : 2\r\n"));
  EXPECT_EQ(target.NumberOfPoints(qjfile_AllLayers, 0), 2u);
  EXPECT_EQ(target.Name(), CString(L"Pit 3"));
  EXPECT_EQ(wizard.m_outputPath, CString(L"/data\\Pit 3.qj3"));
}

TEST_F(QJ3WizardTest, FlagsPageIsSkippedForATargetThatReceivesNothing)
{
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddPoints | qj3wiz_AddFlags);
  std::vector<int> seen;
  auto note = [&] { seen.push_back(wizard.m_sheet->GetActiveIndex()); };
  testsupport::ModalScript script;
  script.Run({note, [&] { Click(wizard, ID_WIZNEXT); }, note, [&] { Click(wizard, ID_WIZBACK); }, note,
              [&] { Click(wizard, IDCANCEL); }});
  EXPECT_EQ(wizard.RunWizard(), IDCANCEL);
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 0})) << "Points, Summary (Flags skipped), Points";
  EXPECT_EQ(target.NumberOfPoints(qjfile_AllLayers, 0), 0u) << "the choice starts at None";
}

TEST_F(QJ3WizardTest, SurfacePageCopiesTheSelectedRowAfresh)
{
  ASSERT_EQ(source.AddPlane(FlatPlane(L"Base"), 0xFFFF, qjfile_Visible, 0, 0), 1);
  ASSERT_EQ(source.AddPlane(FlatPlane(L"Top"), 0xFFFF, qjfile_Visible, 0, 0), 1);
  source.SetCurrentSurfaceIndex(1, geosurf_None);
  ASSERT_EQ(target.AddPlane(FlatPlane(L"Old"), 0xFFFF, qjfile_Visible, 0, 0), 1);
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddSurface);
  int rows = -1;
  bool topSelected = false;
  testsupport::ModalScript script;
  script.Run({[&] {
                auto* list = static_cast<CListCtrl*>(wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_SURFACES));
                rows = list->GetItemCount();
                topSelected = list->GetItemState(1, LVIS_SELECTED) != 0 && list->GetItemState(0, LVIS_SELECTED) == 0;
              },
              [&] { Click(wizard, ID_WIZNEXT); }, [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(topSelected) << "the source's current surface starts selected";
  ASSERT_EQ(target.Surfaces().size(), 1u) << "the target's own surface is replaced";
  EXPECT_EQ(target.Surfaces()[0]->Name(), CString(L"Top"));
  EXPECT_EQ(target.CurrentSurface(), target.Surfaces()[0]);
  EXPECT_EQ(wizard.SummaryText(), CString(L"Surface(s) : 1\r\n"));
}

TEST_F(QJ3WizardTest, FlagsPageOffersTheOptionsForWhatTheTargetHolds)
{
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddPoints | qj3wiz_AddControl | qj3wiz_AddFlags | qj3wiz_SelectAll);
  std::vector<int> seen;
  std::vector<bool> shown;
  bool localisationEnabled = true;
  bool cautionShown = false;
  auto note = [&] { seen.push_back(wizard.m_sheet->GetActiveIndex()); };
  auto box = [&](int id) { return wizard.m_sheet->GetActivePage()->GetDlgItem(id); };
  testsupport::ModalScript script;
  script.Run({[&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] {
                localisationEnabled = box(IDC_QJ3WIZ_LOCALISATION)->IsWindowEnabled() != FALSE;
                cautionShown = box(IDC_QJ3WIZ_CAUTION)->IsWindowVisible() != FALSE;
              },
              [&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] {
                for (int id : {IDC_QJ3WIZ_SET_CURRENT, IDC_QJ3WIZ_OVERWRITE_PROJECT, IDC_QJ3WIZ_OVERWRITE_SURFACES,
                               IDC_QJ3WIZ_REPLACE_LINES, IDC_QJ3WIZ_REPLACE_POINTS})
                  shown.push_back(box(id)->IsWindowVisible() != FALSE);
                RECT r{};
                box(IDC_QJ3WIZ_REPLACE_POINTS)->GetWindowRect(&r);
                platform::gui::InjectClick(r.left + 6, (r.top + r.bottom) / 2);
              },
              [&] { Click(wizard, ID_WIZNEXT); }, note, [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << "Points, Control, Flags (the target has points), Summary";
  EXPECT_FALSE(localisationEnabled) << "the source has no control points and no projection";
  EXPECT_TRUE(cautionShown) << "the preselected localisation box shows the caution";
  EXPECT_EQ(shown, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(wizard.m_replacePoints, 1);
  EXPECT_EQ(wizard.m_overwriteSurfaces, 0);
}

TEST_F(QJ3WizardTest, RecipientsPageHidesOfflineClientsUntilAskedAndKeepsTheMessage)
{
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddTarvello | qj3wiz_AddFlags);
  wizard.m_recipients = {{0, L"Dozer 1", 1, 0}, {1, L"Grader 2", 1, 1}, {0, L"Office", 0, 0}};
  wizard.m_setCurrent = 1;
  int rowsOnline = -1;
  int rowsAll = -1;
  int offlineIcon = -1;
  std::vector<int> seen;
  auto note = [&] { seen.push_back(wizard.m_sheet->GetActiveIndex()); };
  auto list = [&] {
    return static_cast<CListCtrl*>(wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_RECIPIENTS));
  };
  testsupport::ModalScript script;
  script.Run({[&] { rowsOnline = list()->GetItemCount(); },
              [&] {
                RECT r{};
                wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_OFFLINE)->GetWindowRect(&r);
                platform::gui::InjectClick(r.left + 6, (r.top + r.bottom) / 2);
              },
              [&] {
                rowsAll = list()->GetItemCount();
                LVITEM item{};
                item.mask = LVIF_IMAGE;
                item.iItem = 1;
                list()->GetItem(&item);
                offlineIcon = item.iImage;
                list()->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
                wizard.m_sheet->GetActivePage()->SetDlgItemText(IDC_QJ3WIZ_MESSAGE, L"Stage 2 design");
              },
              [&] { Click(wizard, ID_WIZNEXT); }, note, [&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_EQ(rowsOnline, 2) << "the offline client is not shown";
  EXPECT_EQ(rowsAll, 3);
  EXPECT_EQ(offlineIcon, 1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2})) << "the recipients page always enters the Flags page";
  EXPECT_EQ(wizard.m_chosenRecipients, (std::vector<int>{2}));
  EXPECT_EQ(wizard.m_setCurrent, 0) << "the chosen recipient takes no import options";
  EXPECT_EQ(wizard.m_message, CString(L"Stage 2 design"));
  EXPECT_EQ(target.Description(), CString(L"Stage 2 design"));
}

} // namespace
