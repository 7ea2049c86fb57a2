// The surface and control-point pickers on a dialog of the headless screen: which entries the
// flags admit, the entry they start on, a choice made with a click and keys, and what they load.
#include "project/ControlPointCombo.h"
#include "project/SurfaceCombo.h"

#include "morvath/StdTransform.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/tests/DialogHost.h"
#include "project/tests/data/ProjectTestIds.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

using dlgtest::ComboItems;

// Checks which entries the two picker combos list, which one they start on and what a choice
// loads, on a dialog opened for each test. DoDataExchange ties the pickers to their controls, and
// the fixture holds the project whose surfaces and control points fill them. Each test calls
// Initialise again for every table row, then compares the items and the selection. LoadCurSel
// comes last, since it copies out whatever entry is selected at that moment.
class CDesignPickersDlg : public dlgtest::CHookedDlg<CDesignPickersDlg> {
public:
  CDesignPickersDlg() : CHookedDlg(IDD_DESIGN_PICKERS) {}

  CSurfaceCombo surfaces;
  CControlPointCombo points;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_SurfaceControl(pDX, IDC_SURFACE_PICKER, surfaces);
    DDX_ControlPointControl(pDX, IDC_CONTROL_PICKER, points);
  }
  void OnOK() override {}
  void OnCancel() override {}
};

// 2e-308 stands for a coordinate the point lacks. The horizontal flag looks at north alone, so
// pass 2e-308 for north and east together: CP3 (2e-308, 2e-308, 51) gets the WGS84 and vertical
// flags only.
morvath_CalibrationPoint ControlPoint(const wchar_t* name, double north, double east, double elev)
{
  morvath_CalibrationPoint p{};
  std::wcsncpy(p.name, name, 32);
  p.wgs84 = {0.9, 0.1, 40.0};
  p.local = {north, east, elev};
  p.alternate = {2e-308, 2e-308, 2e-308};
  p.projected = {2e-308, 2e-308, 2e-308};
  p.hResidual = 2e-308;
  p.vResidual = 2e-308;
  p.flags = CALPT_HAS_WGS84 | (north != 2e-308 ? CALPT_HORIZONTAL : 0) | (elev != 2e-308 ? CALPT_VERTICAL : 0);
  return p;
}

class DesignPickers : public dlgtest::DialogHostFixture<CDesignPickersDlg> {
protected:
  void SetUp() override
  {
    DialogHostFixture::SetUp();
    const auto tin = [](const wchar_t* name) {
      auto* t = new CGeoTIN();
      t->SetName(CString(name));
      return t;
    };
    const auto plane = [](const wchar_t* name) {
      auto* p = new CGeoPlane();
      p->SetName(CString(name));
      return p;
    };
    // The order of these calls is the order the tests expect in the list: 0 Ground (TIN), 1 Pad, 2
    // Design, 3 Ground (plane). The two Grounds differ only in kind.
    m_project.AddTin(tin(L"Ground"), 0xFFFF, qjfile_Visible, 0, 0);
    m_project.AddPlane(plane(L"Pad"), 0xFFFF, qjfile_Visible, 0, 0);
    m_project.AddTin(tin(L"Design"), 0xFFFF, 0, 0, 0); // not visible
    m_project.AddPlane(plane(L"Ground"), 0xFFFF, qjfile_Visible, 0, 0);
  }

  // The pickers work on this project's data; it outlives them because TearDown closes the dialogs
  // before the fixture's members are destroyed.
  CQJ3File m_project;
};

TEST_F(DesignPickers, SurfacesOfTheAskedKindsStartOnTheTarget)
{
  CDesignPickersDlg* d = Open([](CDesignPickersDlg&) {});
  ASSERT_TRUE(d->m_hWnd);
  CSurfaceCombo& c = d->surfaces;
  const std::vector<CQJ3Surface*>* list = &m_project.Surfaces();
  auto* targetPlane = new CGeoPlane(); // the surface owns it
  targetPlane->SetName(CString(L"Ground"));
  CGeoSurface target(targetPlane, geosurf_Plane);
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::vector<std::wstring> items;
    int selected;
  };
  // Bits add up: 0x02 admits TINs, 0x04 planes, 0x20 keeps visible ones only and 0x40 drops the
  // target. With 0x26 the hidden Design goes, so the Ground plane moves from index 3 to 2. A
  // target that is not listed gives index 0, and an empty list gives -1.
  const Case cases[] = {
      {"TINs and planes", 0x06, {L"Ground", L"Pad", L"Design", L"Ground"}, 3},
      {"visible TINs and planes", 0x26, {L"Ground", L"Pad", L"Ground"}, 2},
      {"planes but the target", 0x44, {L"Pad"}, 0},
      {"TINs only: a same-named TIN is not the target", 0x02, {L"Ground", L"Design"}, 0},
      {"roads and grids: none", 0x18, {}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.Initialise(&target, list, k.flags);
    EXPECT_EQ(ComboItems(c), k.items);
    EXPECT_EQ(c.GetCurSel(), k.selected);
  }
  // The last case left the list empty, so there is no selection to load.
  EXPECT_FALSE(c.LoadCurSel());

  // Pad chosen with a click and a key, then copied into the target.
  c.Initialise(&target, list, 0x06);
  CRect field;
  c.GetClientRect(&field);
  dlgtest::Click(c.m_hWnd, field.Width() - 5, field.Height() / 2);
  // Initialise has put the selection on index 3, so Home is needed before Down to arrive at index
  // 1; F4 then closes the list that the click opened.
  dlgtest::Key(VK_HOME);
  dlgtest::Key(VK_DOWN);
  dlgtest::Key(VK_F4);
  ASSERT_EQ(c.GetCurSel(), 1);
  ASSERT_TRUE(c.LoadCurSel());
  // LoadCurSel writes into the surface that was given to Initialise, so that surface must still
  // exist when it is called.
  EXPECT_EQ(target.Name(), CString(L"Pad"));
  EXPECT_EQ(target.Type(), geosurf_Plane);

  // Without a target or a list nothing changes.
  c.Initialise(nullptr, list, 0x06);
  c.Initialise(&target, nullptr, 0x06);
  EXPECT_EQ(c.GetCount(), 4);
}

TEST_F(DesignPickers, ControlPointsFollowTheGridFlagsAndTheNameInAnyCase)
{
  morvath_Error error = morvath_NoMemory;
  jp_Calvoro::CStdTransform& t = m_project.Transformation();
  const morvath_CalibrationPoint full = ControlPoint(L"CP1", 1000, 2000, 50);
  const morvath_CalibrationPoint flat = ControlPoint(L"CP2", 1010, 2010, 2e-308);
  const morvath_CalibrationPoint height = ControlPoint(L"CP3", 2e-308, 2e-308, 51);
  // The points are kept whether or not they make a calibration yet.
  for (const morvath_CalibrationPoint* p : {&full, &flat, &height})
    t.AddPoint(p, &error);
  ASSERT_EQ(t.NumberOfPoints(), 3);
  CDesignPickersDlg* d = Open([](CDesignPickersDlg&) {});
  ASSERT_TRUE(d->m_hWnd);
  CControlPointCombo& c = d->points;
  struct Case {
    std::uint16_t flags;
    const wchar_t* select;
    std::vector<std::wstring> items;
    int selected;
  };
  // 0x01 asks for an elevation, 0x02 for a horizontal position and 0x04 for both, which only CP1
  // has. In the second row CP2 has no elevation and is not listed, so the selection falls back to
  // index 0.
  const Case cases[] = {
      {0, L"cp2", {L"CP1", L"CP2", L"CP3"}, 1},
      {0x01, L"CP2", {L"CP1", L"CP3"}, 0},
      {0x02, nullptr, {L"CP1", L"CP2"}, 0},
      {0x04, L"CP1", {L"CP1"}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    c.Initialise(&m_project, k.select, k.flags);
    EXPECT_EQ(ComboItems(c), k.items);
    EXPECT_EQ(c.GetCurSel(), k.selected);
  }
  // CP3 has an elevation and stays listed under 0x01, at index 1, so the load must follow the
  // selection and not just take the first entry.
  c.Initialise(&m_project, L"CP3", 0x01);
  morvath_CalibrationPoint loaded{};
  ASSERT_TRUE(c.LoadCurSel(loaded));
  EXPECT_EQ(std::wstring(loaded.name), L"CP3");
  EXPECT_EQ(loaded.local.elev, 51.0);
  c.SetCurSel(-1);
  EXPECT_FALSE(c.LoadCurSel(loaded));
}

} // namespace
