#include "rigvane/views/MachineDrawingDesignPages.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/PropertySheet.h"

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
  StoreDrawing();
  return CRigvanePage::OnKillActive();
}

LRESULT CMachineDrawingDesignDlg::OnWizardNext() { return CRigvanePage::OnWizardNext(); }

LRESULT CMachineDrawingDesignDlg::OnWizardBack() { return CRigvanePage::OnWizardBack(); }

void CMachineDrawingDesignDlg::LoadPointsOfInterest()
{
  std::vector<XMLOffset3D> points;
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
  XMLPolygonDrawing drawing;
  drawing.View = m_design.view;
  if (m_xml && m_xml->ExtractRecord(drawing))
    m_polyWnd.SetDrawing(drawing);
  else
    m_polyWnd.SetDrawing(XMLPolygonDrawing{m_design.view, {}});
}

void CMachineDrawingDesignDlg::StoreDrawing()
{
  if (!m_xml)
    return;
  XMLPolygonDrawing drawing;
  m_polyWnd.GetDrawing(drawing);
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
