/*
 * Translates between the label bits of a layer state and the dialog's check boxes. The kBoxes
 * table ties each control to its member and bit, and loading, saving and data exchange all loop
 * over it, so a new label needs its row there as well as a place in the header's masks. The opener
 * calls SetLabelBits, runs the dialog and then calls ApplyTo, which writes to the project.
 */
#include "velmora/dialogs/FeaturePointLabelsDlg.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/resources/LayersResource.h"

namespace {

// Each box with its bit of the layer state.
struct LabelBox {
  int id;
  // A pointer to member, so that one table serves every dialog object through this->*box.value.
  int CFeaturePointLabelsDlg::*value;
  std::uint16_t bit;
};
constexpr LabelBox kBoxes[] = {
    {IDC_PL_NAMES, &CFeaturePointLabelsDlg::m_names, 0x0004},
    {IDC_PL_DESCRIPTIONS, &CFeaturePointLabelsDlg::m_descriptions, 0x0008},
    {IDC_PL_ELEVATIONS, &CFeaturePointLabelsDlg::m_elevations, 0x0010},
    {IDC_PL_TIN_CUT, &CFeaturePointLabelsDlg::m_tinCut, 0x0020},
    {IDC_PL_ALIGNMENT_CUT, &CFeaturePointLabelsDlg::m_alignmentCut, 0x0040},
    {IDC_PL_PLANE_CUT, &CFeaturePointLabelsDlg::m_planeCut, 0x0080},
};
constexpr int kCutBoxes[] = {IDC_PL_TIN_CUT, IDC_PL_ALIGNMENT_CUT, IDC_PL_PLANE_CUT};

} // namespace

BEGIN_MESSAGE_MAP(CFeaturePointLabelsDlg, CDialog)
ON_BN_CLICKED(IDC_PL_TIN_CUT, &CFeaturePointLabelsDlg::OnTinCut)
ON_BN_CLICKED(IDC_PL_ALIGNMENT_CUT, &CFeaturePointLabelsDlg::OnAlignmentCut)
ON_BN_CLICKED(IDC_PL_PLANE_CUT, &CFeaturePointLabelsDlg::OnPlaneCut)
END_MESSAGE_MAP()

CFeaturePointLabelsDlg::CFeaturePointLabelsDlg(CWnd* parent) : CDialog(IDD_FEATURE_POINT_LABELS, parent) {}

CFeaturePointLabelsDlg::~CFeaturePointLabelsDlg() = default;

void CFeaturePointLabelsDlg::SetLabelBits(std::uint16_t state)
{
  for (const LabelBox& box : kBoxes)
    this->*box.value = (state & box.bit) ? 1 : 0;
  m_allLayers = 0;
}

std::uint16_t CFeaturePointLabelsDlg::LabelBits() const
{
  std::uint16_t bits = 0;
  for (const LabelBox& box : kBoxes)
    if (this->*box.value)
      bits |= box.bit;
  return bits;
}

bool CFeaturePointLabelsDlg::ApplyTo(CQJ3File& project, std::uint16_t layer) const
{
  const std::uint16_t bits = LabelBits();
  const auto label = [&](std::uint16_t l) {
    // The old label bits are masked out before the new ones go in: state 0x0107 with only
    // elevations ticked becomes 0x0103 | 0x0010 = 0x0113.
    project.SetLayerState(l, static_cast<std::uint16_t>((project.LayerState(l) & kKeptBits) | bits));
  };
  if (m_allLayers) {
    for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l)
      label(l);
  } else {
    label(layer);
  }
  // Names, descriptions and elevations need no calculation, so the slow recalculation is skipped
  // without a cut/fill label.
  if (!(bits & kCutFillBits))
    return false;
  // Both objects live until the return, so the wait cursor and the progress bar last through the
  // recalculation.
  CWaitCursor wait;
  CProgressBar bar(velmora::ResourceString(IDS_CALCULATING_CUTS_FILLS), 40, 100);
  project.RecalcPointSurfaceCuts(&bar);
  return true;
}

void CFeaturePointLabelsDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  for (const LabelBox& box : kBoxes)
    DDX_Check(pDX, box.id, this->*box.value);
  DDX_Check(pDX, IDC_PL_ALL_LAYERS, m_allLayers);
}

BOOL CFeaturePointLabelsDlg::OnInitDialog()
{
  const bool tin = m_pQJ3File && m_pQJ3File->CurrentTin();
  const bool alignment = m_pQJ3File && m_pQJ3File->CurrentAlignment();
  const bool plane = m_pQJ3File && m_pQJ3File->CurrentPlane();
  // The controls can be reached with GetDlgItem only once the dialog exists, so enabling them
  // comes later.
  CDialog::OnInitDialog(); // the boxes show the values
  if (CWnd* box = GetDlgItem(IDC_PL_TIN_CUT))
    box->EnableWindow(tin);
  if (CWnd* box = GetDlgItem(IDC_PL_ALIGNMENT_CUT))
    box->EnableWindow(alignment);
  if (CWnd* box = GetDlgItem(IDC_PL_PLANE_CUT))
    box->EnableWindow(plane);
  return TRUE;
}

void CFeaturePointLabelsDlg::KeepOneCut(int clicked)
{
  // Unticking a box leaves the others as they are, so it is possible to have no cut/fill label.
  if (IsDlgButtonChecked(clicked) != BST_CHECKED)
    return;
  for (int id : kCutBoxes) {
    CWnd* box = GetDlgItem(id);
    if (id != clicked && box && box->IsWindowEnabled())
      CheckDlgButton(id, BST_UNCHECKED);
  }
}

void CFeaturePointLabelsDlg::OnTinCut()
{
  KeepOneCut(IDC_PL_TIN_CUT);
}

void CFeaturePointLabelsDlg::OnAlignmentCut()
{
  KeepOneCut(IDC_PL_ALIGNMENT_CUT);
}

void CFeaturePointLabelsDlg::OnPlaneCut()
{
  KeepOneCut(IDC_PL_PLANE_CUT);
}
