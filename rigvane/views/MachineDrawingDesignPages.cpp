/*
 * Carries a machine outline between the machine file and a drawing board as a setup page is
 * entered and left. One base class does the work, and its three subclasses differ only in the
 * constant record they pass to it. Entering hands the board its points and view number, creates
 * its window and then loads the drawing; leaving destroys the window and then stores the drawing.
 * Without a machine file the board gets an empty drawing and nothing is stored.
 */
#include "rigvane/views/MachineDrawingDesignPages.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/PropertySheet.h"

#include <cmath>
#include <vector>

namespace {

// More points of interest than a machine has in real use; a file with more shows the first ones.
constexpr int kMaxPointsOfInterest = 1000;

constexpr MachineDrawingDesign kPlan{CMachinePlanviewDesignDlg::IDD, CMachinePlanviewDesignDlg::kTitleString,
                                     L"PlanViewDesign", CMachinePlanviewDesignDlg::kView};
constexpr MachineDrawingDesign kProfile{CMachineProfileviewDesignDlg::IDD,
                                        CMachineProfileviewDesignDlg::kTitleString, L"ProfileViewDesign",
                                        CMachineProfileviewDesignDlg::kView};
constexpr MachineDrawingDesign kSection{CMachineSectionviewDesignDlg::IDD,
                                        CMachineSectionviewDesignDlg::kTitleString, L"SectionViewDesign",
                                        CMachineSectionviewDesignDlg::kView};

// Farther from the machine's origin than any outline reaches (metres); the board turns corners
// into pixels as integers, and a corner beyond this (or not a number) has no place on it.
constexpr double kFarthestCorner = 1000.0;

// NaN needs its own test, since it compares false with the limit and would pass. A corner at
// exactly 1000 metres passes, and so does a polygon without points.
bool Drawable(const XMLPolygon2D& polygon)
{
  for (const XMLPolygon2D::Point& p : polygon.Points)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y) || std::fabs(p.X) > kFarthestCorner ||
        std::fabs(p.Y) > kFarthestCorner)
      return false;
  return true;
}

} // namespace

CMachineDrawingDesignDlg::CMachineDrawingDesignDlg(const MachineDrawingDesign& design, CWnd* parent)
    : CRigvanePage(design.templateId, parent), m_design(design)
{
}

CMachineDrawingDesignDlg::~CMachineDrawingDesignDlg() = default;

void CMachineDrawingDesignDlg::DoDataExchange(CDataExchange*) {}

BOOL CMachineDrawingDesignDlg::OnSetActive()
{
  if (CPropertySheet* sheet = GetParent()) {
    CString title;
    title.LoadString(m_design.titleId);
    sheet->SetTitle(title);
  }
  CRect place;
  if (CWnd* placeholder = GetDlgItem(kBoardPlaceholder)) {
    // The rectangle arrives in screen coordinates, but a child window is placed in its parent's
    // client coordinates.
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
  }
  LoadPointsOfInterest();
  m_polyWnd.SetViewKind(m_design.view);
  if (!::IsWindow(m_polyWnd.GetSafeHwnd()))
    m_polyWnd.Create(nullptr, m_design.boardName, WS_CHILD | WS_VISIBLE, place, this, kBoardPlaceholder);
  LoadDrawing();
  return CRigvanePage::OnSetActive();
}

BOOL CMachineDrawingDesignDlg::OnKillActive()
{
  if (::IsWindow(m_polyWnd.GetSafeHwnd()))
    m_polyWnd.DestroyWindow();
  // The drawing is read from the board object after its window is gone, so CPolyWnd must keep it
  // past DestroyWindow.
  StoreDrawing();
  return CRigvanePage::OnKillActive();
}

LRESULT CMachineDrawingDesignDlg::OnWizardNext() { return CRigvanePage::OnWizardNext(); }

LRESULT CMachineDrawingDesignDlg::OnWizardBack() { return CRigvanePage::OnWizardBack(); }

void CMachineDrawingDesignDlg::LoadPointsOfInterest()
{
  std::vector<XMLOffset3D> points;
  // Indices run from 0 to the first one without a record. Without a machine file the loop ends at
  // once, and the board is still handed the empty list.
  for (int i = 0; m_xml && i < kMaxPointsOfInterest; ++i) {
    XMLOffset3D point; // no name: the record at this index
    if (!m_xml->ExtractRecord(point, i))
      break;
    points.push_back(point);
  }
  m_polyWnd.SetOffsets(points);
}

void CMachineDrawingDesignDlg::LoadDrawing()
{
  XMLPolygonDrawing stored;
  stored.View = m_design.view;
  XMLPolygonDrawing shown{m_design.view, {}};
  m_refusedPolygons = 0;
  if (m_xml && m_xml->ExtractRecord(stored)) {
    for (XMLPolygon2D& polygon : stored.Polygons) {
      if (Drawable(polygon))
        shown.Polygons.push_back(std::move(polygon));
      else
        ++m_refusedPolygons;
    }
  }
  m_polyWnd.SetDrawing(shown);
}

void CMachineDrawingDesignDlg::StoreDrawing()
{
  if (!m_xml)
    return;
  XMLPolygonDrawing drawing;
  m_polyWnd.GetDrawing(drawing);
  // A false result is taken to mean that the file has no drawing of this view yet.
  if (!m_xml->ModifyRecord(drawing))
    m_xml->CreateRecord(drawing);
}

CMachinePlanviewDesignDlg::CMachinePlanviewDesignDlg(CWnd* parent) : CMachineDrawingDesignDlg(kPlan, parent) {}

CMachineProfileviewDesignDlg::CMachineProfileviewDesignDlg(CWnd* parent)
    : CMachineDrawingDesignDlg(kProfile, parent)
{
}

CMachineSectionviewDesignDlg::CMachineSectionviewDesignDlg(CWnd* parent)
    : CMachineDrawingDesignDlg(kSection, parent)
{
}
