// The surface-profile dialogs on the headless screen: the slope-element dialog keeping its four
// quantities consistent from the two typed last, its OK and Cancel, and the template dialog's
// list, preview, Add, Delete and refused OK, all driven by clicks and keys while their modal
// loops run.
#include "project/EditRoadTemplateDlg.h"
#include "project/EditSurfaceProfileElementDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "project/DesignDialogIds.h"
#include "project/SiteParameters.h"
#include "project/tests/DialogHost.h"
#include "project/tests/PreviewColours.h"
#include "testsupport/ModalScript.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>

namespace {

// Marks a quantity that has no value. It is not zero, because zero is a valid distance or grade
// here and must stay distinct from a missing one.
constexpr double kUnset = 2e-308;
constexpr double kPi = std::numbers::pi;

using dlgtest::Active;
using dlgtest::AllTexts;
using dlgtest::Press;
using dlgtest::Type;

// The control is looked up in whichever window is active when the step runs, so the same helper
// serves the template dialog and the element dialog opened from it.
std::wstring ItemText(int id)
{
  return dlgtest::WindowText(::GetDlgItem(Active(), id));
}

void PressItem(int id)
{
  Press(dlgtest::VisibleItem(Active(), id));
}

rd3def_TemplateElement Element(std::uint16_t type, double p0, double p1, const wchar_t* name = L"")
{
  rd3def_TemplateElement e;
  // Clears the whole record, including the name's unused tail and the parameters not set here, so
  // that no indeterminate bytes reach the dialogs or a byte-wise comparison.
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.params[0] = p0;
  e.params[1] = p1;
  geotemp_SetElementName(e, CString(name));
  return e;
}

class SurfaceProfileDialogs : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // Created before the unit settings below are changed, and released in TearDown once the base
    // fixture is down.
    m_units.emplace();
    CQuantityUnits* u = CQuantityUnits::Instance();
    u->EnablePopUps(0); // the edits take typed keys
    u->SetHorizontalDistance(static_cast<units_HorizontalDistance>(0));
    u->SetVerticalDistance(static_cast<units_VerticalDistance>(0));
    // Grades are typed and shown in percent but stored in radians: a typed 100 is stored as pi/4.
    // The expected texts and parameters of the dialog tests rely on this and on the distance units
    // set above.
    u->SetGrade(grade_Percent);
    // The history is reached through a static call and so outlives a single dialog. Without the
    // clearing, fields used in one test could decide the pair in the next.
    CEditSurfaceProfileElementDlg::History().clear();
  }
  void TearDown() override
  {
    // The script stops first, so that no step left from a test that ended early acts on windows
    // while the fixture is being taken down.
    m_script.Stop();
    DialogFixture::TearDown();
    m_units.reset();
    CSiteParameters::DestroyInstance();
  }

  testsupport::ModalScript m_script;
  std::optional<dlgtest::KeptUnits> m_units;
};

TEST(SurfaceProfileElement, TwoQuantitiesGiveTheOtherTwo)
{
  using D = CEditSurfaceProfileElementDlg;
  struct Case {
    const char* what;
    int older, newer;
    // Values are listed as horizontal distance, vertical distance, slope distance, grade, with the
    // grade in radians. Both members follow this order.
    D::Values in, out;
  };
  const double g = kPi / 4;
  const double r = std::sqrt(50.0);
  // A slope distance of 10 at 45 degrees gives two legs of 10 * cos(pi/4) = sqrt(50), and the
  // 3-4-5 triangle serves the pairs without a grade. The last two rows name no usable pair, and
  // there the values must come back as they went in.
  const Case cases[] = {
      {"grade and slope distance", D::field_Grade, D::field_SlopeDist, {kUnset, kUnset, 10, g}, {r, r, 10, g}},
      {"horizontal and grade", D::field_HDist, D::field_Grade, {4, kUnset, kUnset, g}, {4, 4, 4 * std::sqrt(2.0), g}},
      {"vertical and horizontal", D::field_VDist, D::field_HDist, {3, 4, kUnset, kUnset}, {3, 4, 5, std::atan2(4, 3)}},
      {"vertical and grade", D::field_VDist, D::field_Grade, {kUnset, 2, kUnset, g}, {2, 2, 2 * std::sqrt(2.0), g}},
      {"horizontal and slope", D::field_SlopeDist, D::field_HDist, {3, kUnset, 5, kUnset}, {3, 4, 5, std::acos(0.6)}},
      {"vertical and slope", D::field_VDist, D::field_SlopeDist, {kUnset, 4, 5, kUnset}, {3, 4, 5, std::asin(0.8)}},
      {"a pair with a value missing", D::field_HDist, D::field_Grade, {kUnset, 1, 2, g}, {kUnset, 1, 2, g}},
      {"the same field twice", D::field_Grade, D::field_Grade, {1, kUnset, kUnset, g}, {1, kUnset, kUnset, g}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D::Values v = c.in;
    // Complete works in place, so it gets a copy and the table keeps its inputs. The two fields
    // named are the ones trusted; the other two are derived from them.
    D::Complete(v, c.older, c.newer);
    EXPECT_NEAR(v.hdist, c.out.hdist, 1e-9);
    EXPECT_NEAR(v.vdist, c.out.vdist, 1e-9);
    EXPECT_NEAR(v.slopeDist, c.out.slopeDist, 1e-9);
    EXPECT_NEAR(v.grade, c.out.grade, 1e-9);
  }
}

TEST(SurfaceProfileElement, PairsThatMakeNoSlopeLeaveTheOtherTwoUnset)
{
  using D = CEditSurfaceProfileElementDlg;
  struct Case {
    const char* what;
    int older, newer;
    D::Values in, out;
  };
  // The quantities outside the pair start with stale numbers such as 1 and 0.1, which must be
  // replaced by kUnset and not merely left. A horizontal 10 with slope 5 would need a cosine of 2;
  // a rise of 2 at grade 0 would need an endless horizontal distance; a rise of 0 at grade 0 fits
  // any horizontal distance.
  const Case cases[] = {
      {"slope distance shorter than the horizontal",
       D::field_HDist,
       D::field_SlopeDist,
       {10, 1, 5, 0.1},
       {10, kUnset, 5, kUnset}},
      {"slope distance shorter than the vertical",
       D::field_SlopeDist,
       D::field_VDist,
       {1, 6, 5, 0.1},
       {kUnset, 6, 5, kUnset}},
      {"zero slope distance and horizontal",
       D::field_HDist,
       D::field_SlopeDist,
       {0, 1, 0, 0.1},
       {0, kUnset, 0, kUnset}},
      {"zero slope distance and vertical",
       D::field_VDist,
       D::field_SlopeDist,
       {1, 0, 0, 0.1},
       {kUnset, 0, 0, kUnset}},
      {"flat grade with a vertical distance",
       D::field_Grade,
       D::field_VDist,
       {1, 2, 3, 0},
       {kUnset, 2, kUnset, 0}},
      {"flat grade with no vertical distance",
       D::field_VDist,
       D::field_Grade,
       {1, 0, 3, 0},
       {kUnset, 0, kUnset, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D::Values v = c.in;
    D::Complete(v, c.older, c.newer);
    // Compared exactly, because kUnset lies within 1e-9 of zero and a tolerance could not tell a
    // missing value from a computed 0.
    EXPECT_EQ(v.hdist, c.out.hdist);
    EXPECT_EQ(v.vdist, c.out.vdist);
    EXPECT_EQ(v.slopeDist, c.out.slopeDist);
    EXPECT_EQ(v.grade, c.out.grade);
  }
}

TEST_F(SurfaceProfileDialogs, SlopeDistanceShorterThanTheHorizontalIsRefused)
{
  // A horizontal distance of 10 and then a slope distance of 5 make no slope: OK says a value is
  // missing and the dialog stays, instead of storing a grade that is no number.
  rd3def_TemplateElement e = Element(geotemp_Grade, 0.1, 2, L"Lane");
  CEditSurfaceProfileElementDlg dlg(&e, nullptr);
  std::wstring message;
  // The script is handed over before DoModal, which blocks until the dialog closes; the steps then
  // run from inside its modal loop. The locals captured by reference stay alive because DoModal
  // returns before the test ends.
  m_script.Run({[] { Press(::GetDlgItem(Active(), IDC_ELEMENT_HDIST)); }, [] { Type(L"10"); },
                [] { Press(::GetDlgItem(Active(), IDC_ELEMENT_SLOPE)); }, [] { Type(L"5"); },
                [] { PressItem(IDC_DESIGN_OK); },
                [&] {
                  // The message box is the active window in this step, so its text is read before
                  // Return dismisses it. The step after it finds the element dialog active again.
                  message = AllTexts();
                  platform::gui::InjectKeyPress(VK_RETURN);
                },
                [] { PressItem(IDC_DESIGN_CANCEL); }});
  // IDCANCEL also shows that the earlier OK did not close the dialog, since that would have ended
  // DoModal with IDOK.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_NE(message.find(L"Null value not allowed"), std::wstring::npos) << message;
}

TEST_F(SurfaceProfileDialogs, GradeAndSlopeDistanceTypedGiveBothLegs)
{
  rd3def_TemplateElement e = Element(geotemp_Grade, 0, 0, L"Lane");
  CEditSurfaceProfileElementDlg dlg(&e, nullptr);
  std::wstring opened[4], typed[4], labels;
  m_script.Run({[&] {
                  opened[0] = ItemText(IDC_ELEMENT_HDIST);
                  opened[1] = ItemText(IDC_ELEMENT_VDIST);
                  opened[2] = ItemText(IDC_ELEMENT_SLOPE);
                  opened[3] = ItemText(IDC_ELEMENT_GRADE);
                  labels = ItemText(IDC_ELEMENT_HDIST_LABEL) + L"|" + ItemText(IDC_DESIGN_NAME);
                  Press(::GetDlgItem(Active(), IDC_ELEMENT_GRADE));
                },
                [] { Type(L"100"); }, [] { Press(::GetDlgItem(Active(), IDC_ELEMENT_SLOPE)); },
                [] { Type(L"10"); },
                [&] {
                  // The legs are read while the slope field still has the focus: they must follow
                  // the typed keys without waiting for the field to be left.
                  typed[0] = ItemText(IDC_ELEMENT_HDIST);
                  typed[1] = ItemText(IDC_ELEMENT_VDIST);
                  PressItem(IDC_DESIGN_OK);
                }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp());
  // A zero slope element opens with zero legs.
  EXPECT_NE(opened[1].find(L"0.000"), std::wstring::npos) << opened[1];
  EXPECT_NE(opened[2].find(L"0.000"), std::wstring::npos) << opened[2];
  EXPECT_EQ(labels, L"Horizontal distance (1) :|Lane");
  EXPECT_NE(typed[0].find(L"7.071"), std::wstring::npos) << typed[0];
  EXPECT_NE(typed[1].find(L"7.071"), std::wstring::npos) << typed[1];
  EXPECT_EQ(e.type, geotemp_Grade);
  // The stored pair is fixed by the element type, not by what was typed: grade and slope distance
  // went in, grade and horizontal distance come out, here pi/4 and 10 * cos(pi/4) = 7.071.
  EXPECT_NEAR(e.params[0], kPi / 4, 1e-9) << "the first value is the grade";
  EXPECT_NEAR(e.params[1], std::sqrt(50.0), 1e-9) << "the second the horizontal distance";
  EXPECT_EQ(geotemp_ElementName(e), CString(L"Lane"));
}

TEST_F(SurfaceProfileDialogs, TheLastTwoFieldsDecideWhateverTheNumberOfKeys)
{
  // A vertical element opens with horizontal and vertical distance; typing three digits into the
  // horizontal distance and then a grade uses the pair (horizontal, grade).
  rd3def_TemplateElement e = Element(geotemp_HVDist, 2, 1);
  CEditSurfaceProfileElementDlg dlg(&e, nullptr);
  std::wstring grade, vertical, slope;
  // Several keys in one field must count as one use of it. If each key counted, the two digits of
  // the grade would fill both places and push the horizontal distance out of the pair.
  m_script.Run({[&] {
                  grade = ItemText(IDC_ELEMENT_GRADE);
                  Press(::GetDlgItem(Active(), IDC_ELEMENT_HDIST));
                },
                [] { Type(L"100"); }, [] { Press(::GetDlgItem(Active(), IDC_ELEMENT_GRADE)); },
                [] { Type(L"10"); },
                [&] {
                  vertical = ItemText(IDC_ELEMENT_VDIST);
                  slope = ItemText(IDC_ELEMENT_SLOPE);
                  PressItem(IDC_DESIGN_OK);
                }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_NE(grade.find(L"50"), std::wstring::npos) << "1 up over 2 is 50 %: " << grade;
  // 100 across at 10 % rises 10, and sqrt(100^2 + 10^2) is 100.499. Had the opening vertical
  // distance of 1 stayed in the pair, it would still read 1 here.
  EXPECT_NE(vertical.find(L"10.000"), std::wstring::npos) << vertical;
  EXPECT_NE(slope.find(L"100.499"), std::wstring::npos) << slope;
  EXPECT_EQ(e.type, geotemp_Grade) << "stored as a slope element";
  EXPECT_NEAR(e.params[0], std::atan(0.1), 1e-9);
  EXPECT_NEAR(e.params[1], 100.0, 1e-9);
}

TEST_F(SurfaceProfileDialogs, VerticalGradeIsStoredAsAVerticalElementAndCancelRestores)
{
  // With no horizontal distance, a grade element would hold only pi/2 and 0 and lose the height of
  // 2. Such a slope therefore has to be kept as horizontal and vertical distance.
  rd3def_TemplateElement e = Element(geotemp_HVDist, 0, 2, L"Kerb");
  {
    CEditSurfaceProfileElementDlg dlg(&e, nullptr);
    m_script.Run({[] { PressItem(IDC_DESIGN_OK); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
  }
  EXPECT_EQ(e.type, geotemp_HVDist) << "a grade of +pi/2 (no horizontal distance)";
  // The record is packed: its values are read by value, never bound by reference.
  const double first = e.params[0], second = e.params[1];
  EXPECT_EQ(first, 0.0);
  EXPECT_EQ(second, 2.0);

  // A full copy is taken after the first dialog's OK, so the comparison at the end covers the
  // type, both values and the name, and shows that typing alone does not reach the caller's
  // element.
  const rd3def_TemplateElement before = e;
  CEditSurfaceProfileElementDlg dlg(&e, nullptr);
  m_script.Run({[] { Press(::GetDlgItem(Active(), IDC_ELEMENT_HDIST)); }, [] { Type(L"5"); },
                [] { PressItem(IDC_DESIGN_CANCEL); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(std::memcmp(&e, &before, sizeof e), 0);
}

TEST_F(SurfaceProfileDialogs, ElementWithoutGradeIsRefused)
{
  rd3def_TemplateElement e = Element(24, 1, 2); // a side slope: nothing is loaded
  CEditSurfaceProfileElementDlg dlg(&e, nullptr);
  std::wstring message;
  // OK is pressed with nothing typed. As no quantity was loaded from this type, there is no pair
  // to work from, and the record must keep its type 24 after the refusal.
  m_script.Run({[] { PressItem(IDC_DESIGN_OK); },
                [&] {
                  message = AllTexts();
                  platform::gui::InjectKeyPress(VK_RETURN);
                },
                [] { PressItem(IDC_DESIGN_CANCEL); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_NE(message.find(L"Null value not allowed"), std::wstring::npos) << message;
  EXPECT_EQ(e.type, 24);
}

class SurfaceProfileTemplate : public SurfaceProfileDialogs {
protected:
  void SetUp() override
  {
    SurfaceProfileDialogs::SetUp();
    m_template.SetName(CString(L"Lanes"));
    // A grade element takes the angle first and the horizontal distance second, while the HVDist
    // element below takes horizontal, then vertical distance. Both fall outwards: the lane by 3.5
    // * 0.02 = 0.07, the kerb by 0.15.
    m_template.AddElement(Element(geotemp_Grade, std::atan(-0.02), 3.5, L"Lane"));
    m_template.AddElement(Element(geotemp_HVDist, 0.5, -0.15, L"Kerb"));
  }

  // The list's rows as "h|v|slope" texts.
  static std::vector<std::wstring> Rows()
  {
    // Reads the list of the active window, so it is only of use in a step where the template
    // dialog is on top, not while the element dialog or a message box is open.
    std::vector<std::wstring> rows;
    HWND list = ::GetDlgItem(Active(), IDC_DESIGN_LIST);
    CListCtrl* ctrl = static_cast<CListCtrl*>(CWnd::FromHandle(list));
    for (int i = 0; i < ctrl->GetItemCount(); ++i)
      rows.push_back(std::wstring(ctrl->GetItemText(i, 0).GetString()) + L"|" + ctrl->GetItemText(i, 1).GetString() +
                     L"|" + ctrl->GetItemText(i, 2).GetString());
    return rows;
  }
  static int SelectedRow()
  {
    // Starting at -1 makes the search include row 0, and the answer is -1 when no row is selected.
    // The tests start their variables at -2 to tell that answer from a step that did not run.
    return static_cast<int>(::SendMessageW(::GetDlgItem(Active(), IDC_DESIGN_LIST), LVM_GETNEXTITEM,
                                           static_cast<WPARAM>(-1), LVNI_SELECTED));
  }

  CGeoTemplate m_template;
};

TEST_F(SurfaceProfileTemplate, ListsTheElementsAndDrawsThePreview)
{
  CEditRoadTemplateDlg dlg(&m_template, nullptr);
  std::vector<std::wstring> rows;
  int selected = -2;
  std::wstring title, name;
  int green = 0, white = 0;
  m_script.Run({[&] {
    rows = Rows();
    selected = SelectedRow();
    title = dlgtest::WindowText(Active());
    name = ItemText(IDC_DESIGN_NAME);
    CEditRoadTemplateDlg* d = static_cast<CEditRoadTemplateDlg*>(CWnd::FromHandlePermanent(Active()));
    const CRect r = d->m_preview;
    // The pixels are read from the screen DC, so the windows have to be composed onto it before
    // the first GetPixel.
    platform::gui::ComposeScreen();
    HDC screen = ::GetDC(nullptr);
    // The preview rectangle is in the dialog's client coordinates; the callback converts each
    // point to screen coordinates before reading its colour.
    const PreviewColours counts = CountPreviewColours(r.left, r.top, r.right, r.bottom, [&](int x, int y) {
      const POINT p = dlgtest::Screen(Active(), x, y);
      return ::GetPixel(screen, p.x, p.y);
    });
    green = counts.green;
    white = counts.white;
    ::ReleaseDC(nullptr, screen);
    PressItem(IDC_DESIGN_CANCEL);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(title, L"Edit Surface Profile");
  EXPECT_EQ(name, L"Lanes");
  ASSERT_EQ(rows.size(), 2u);
  // 3.5 * -0.02 is -0.070, listed as 0.070 because the list turns the sign of the vertical
  // distance while the grade keeps its own. The kerb's grade is -0.15 / 0.5 = -30 %.
  EXPECT_EQ(rows[0], L"3.500m|0.070m|-2.000%") << "the vertical distance shown inverted";
  EXPECT_EQ(rows[1], L"0.500m|0.150m|-30.000%");
  EXPECT_EQ(selected, 0);
  // The preview: the section in green on white.
  EXPECT_GT(green, 20);
  EXPECT_GT(white, green);
}

TEST_F(SurfaceProfileTemplate, DeleteAddAndTheRefusedEmptyTemplate)
{
  CEditRoadTemplateDlg dlg(&m_template, nullptr);
  std::vector<std::wstring> afterDelete, afterAdd;
  int selectedAfterDelete = -2, selectedAfterAdd = -2;
  std::wstring message;
  m_script.Run({
      // Row 1 chosen with a click, then deleted: row 0 is selected.
      [&] {
        HWND list = ::GetDlgItem(Active(), IDC_DESIGN_LIST);
        RECT row{};
        // LVM_GETITEMRECT reads the wanted part of the row from the left member and then
        // overwrites the rectangle, so it has to be set before the message is sent. The result is
        // relative to the list and is converted for the click.
        row.left = LVIR_BOUNDS;
        ::SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
        const POINT p = dlgtest::Screen(list, row.left + 5, (row.top + row.bottom) / 2);
        platform::gui::InjectClick(p.x, p.y);
      },
      [] { PressItem(IDC_DESIGN_DELETE); },
      [&] {
        afterDelete = Rows();
        selectedAfterDelete = SelectedRow();
        // This opens the element dialog in a modal loop of its own. The steps that follow act on
        // that dialog until its OK makes the template dialog active again.
        PressItem(IDC_TEMPLATE_ADD);
      },
      // The element dialog: horizontal distance 2 and grade 5 %.
      [] { Press(::GetDlgItem(Active(), IDC_ELEMENT_HDIST)); }, [] { Type(L"2"); },
      [] { Press(::GetDlgItem(Active(), IDC_ELEMENT_GRADE)); }, [] { Type(L"5"); },
      [] { PressItem(IDC_DESIGN_OK); },
      [&] {
        afterAdd = Rows();
        selectedAfterAdd = SelectedRow();
        // The added row is already selected, so no click is needed. This Delete removes it, the
        // selection moves to the row before, and the next Delete empties the list.
        PressItem(IDC_DESIGN_DELETE);
      },
      [] { PressItem(IDC_DESIGN_DELETE); },
      // Nothing left: OK is refused with the message.
      [] { PressItem(IDC_DESIGN_OK); },
      [&] {
        message = AllTexts();
        platform::gui::InjectKeyPress(VK_RETURN);
      },
      [] { PressItem(IDC_DESIGN_CANCEL); },
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(m_script.GaveUp());
  ASSERT_EQ(afterDelete.size(), 1u);
  EXPECT_NE(afterDelete[0].find(L"3.500"), std::wstring::npos);
  EXPECT_EQ(selectedAfterDelete, 0) << "the last row deleted: the one before";
  ASSERT_EQ(afterAdd.size(), 2u);
  // 2 at 5 % rises 0.1, so the inverted vertical distance is negative here, unlike in the falling
  // rows of the fixture.
  EXPECT_EQ(afterAdd[1], L"2.000m|-0.100m|5.000%");
  EXPECT_EQ(selectedAfterAdd, 1);
  EXPECT_NE(message.find(L"Null value not allowed"), std::wstring::npos) << message;
  // Cancel gave the template back as it was.
  EXPECT_EQ(m_template.NumberElements(), 2);
  EXPECT_EQ(m_template.Name(), CString(L"Lanes"));
}

// A right click below the rows leaves no element highlighted while the row clicked before keeps
// the list's selection mark: Delete then deletes nothing.
TEST_F(SurfaceProfileTemplate, DeleteWithNoElementHighlightedDeletesNothing)
{
  CEditRoadTemplateDlg dlg(&m_template, nullptr);
  int highlighted = -2;
  std::vector<std::wstring> before, after;
  m_script.Run({[&] {
                  before = Rows();
                  RECT r{};
                  ::GetWindowRect(::GetDlgItem(Active(), IDC_DESIGN_LIST), &r);
                  // GetWindowRect already gives screen coordinates, so the point needs no
                  // conversion. Eight pixels above the bottom edge lies below the two rows.
                  platform::gui::InjectClick(r.left + 20, r.bottom - 8, platform::gui::MouseEvent::RightDown);
                },
                [&] {
                  highlighted = SelectedRow();
                  PressItem(IDC_DESIGN_DELETE);
                },
                [&] {
                  after = Rows();
                  PressItem(IDC_DESIGN_OK);
                }});
  // OK, not Cancel, ends this dialog: Cancel would bring the elements back and hide a deletion
  // from the count below.
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(highlighted, -1) << "the right click below the rows highlights nothing";
  EXPECT_EQ(after, before);
  EXPECT_EQ(m_template.NumberElements(), 2);
}

TEST_F(SurfaceProfileTemplate, OkTakesTheTypedName)
{
  CEditRoadTemplateDlg dlg(&m_template, nullptr);
  m_script.Run({[] { Press(::GetDlgItem(Active(), IDC_DESIGN_NAME)); },
                [] {
                  // The name replaced by typing (its text stands selected on focus, or is cleared).
                  ::SetDlgItemTextW(Active(), IDC_DESIGN_NAME, L"");
                  Type(L"7");
                },
                [] { PressItem(IDC_DESIGN_OK); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp());
  // The new name reaches the template through OK, and the element count shows that renaming leaves
  // the elements alone.
  EXPECT_EQ(m_template.Name(), CString(L"7"));
  EXPECT_EQ(m_template.NumberElements(), 2);
}

} // namespace
