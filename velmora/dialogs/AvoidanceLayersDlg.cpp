/*
 * Lists the project's layers with their avoidance mode, proximity and surface rule, and lets three
 * buttons change the selected layer. Each change is written straight to the project, which is then
 * flagged as modified, and the list is filled anew from it. The layer number kept as each row's
 * item data links row and layer throughout, in refilling, reselecting and drawing alike.
 */
#include "velmora/dialogs/AvoidanceLayersDlg.h"

#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/FeatureLayersDlg.h"
#include "velmora/resources/LayersResource.h"
#include "velmora/resources/PlanViewSelectionResource.h"
#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

namespace {

// The values are the list's column indexes and must follow the order of the InsertColumn calls.
enum Column { kLayerColumn, kModeColumn, kProximityColumn, kSurfaceColumn };

CString Text(UINT id)
{
  return velmora::ResourceString(id);
}

} // namespace

BEGIN_MESSAGE_MAP(CAvoidanceLayersDlg, VU21GenericDlg)
ON_BN_CLICKED(IDC_AV_MODE, &CAvoidanceLayersDlg::OnMode)
ON_BN_CLICKED(IDC_AV_PROXIMITY, &CAvoidanceLayersDlg::OnProximity)
ON_BN_CLICKED(IDC_AV_SURFACE_MODE, &CAvoidanceLayersDlg::OnSurfaceMode)
ON_BN_CLICKED(IDC_AV_OK, &CAvoidanceLayersDlg::OnOkButton)
ON_BN_CLICKED(IDC_AV_CANCEL, &CAvoidanceLayersDlg::OnCancelButton)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_AV_LIST, &CAvoidanceLayersDlg::OnListCustomDraw)
END_MESSAGE_MAP()

CAvoidanceLayersDlg::CAvoidanceLayersDlg(CQJ3File* project, CWnd* parent)
    : VU21GenericDlg(IDD_AVOIDANCE_LAYERS, parent), m_pQJ3File(project)
{
}

CAvoidanceLayersDlg::~CAvoidanceLayersDlg() = default;

// The 3D bit is tested first, so a state that has both bits reads as 3D.
CString CAvoidanceLayersDlg::ModeText(std::uint16_t state)
{
  if (state & qjfile_Layer3DAvoidance)
    return Text(IDS_AV_3D);
  if (state & qjfile_LayerAvoidance)
    return Text(IDS_AV_2D);
  return Text(IDS_AV_OFF);
}

CString CAvoidanceLayersDlg::SurfaceText(std::uint16_t state)
{
  // The pair must be tested before the single bits, or above with below would read as above alone.
  // Outside shows only when neither of them is set.
  if ((state & kAbove) && (state & kBelow))
    return Text(IDS_AV_ABOVE) + L"/" + Text(IDS_AV_BELOW);
  if (state & kAbove)
    return Text(IDS_AV_ABOVE);
  if (state & kBelow)
    return Text(IDS_AV_BELOW);
  if (state & kOutside)
    return Text(IDS_AV_OUTSIDE);
  return Text(IDS_AV_OFF);
}

// Steps through off, above, below, above with below, outside and back to off. Any mix not named in
// the chain leaves next at 0 and so also ends at off. Bits outside the surface mask pass through
// unchanged, which keeps the layer's other settings.
std::uint16_t CAvoidanceLayersDlg::NextSurfaceMode(std::uint16_t state)
{
  const std::uint16_t surface = state & kSurfaceBits;
  std::uint16_t next = 0;
  if (surface == 0)
    next = kAbove;
  else if (surface == kAbove)
    next = kBelow;
  else if (surface == kBelow)
    next = kAbove | kBelow;
  else if (surface == (kAbove | kBelow))
    next = kOutside;
  return static_cast<std::uint16_t>((state & ~kSurfaceBits) | next);
}

void CAvoidanceLayersDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_AV_LIST, m_list);
}

BOOL CAvoidanceLayersDlg::OnInitDialog()
{
  // Must come first: the data exchange it runs attaches m_list, which the lines below measure and
  // fill.
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(IDC_AV_OK, IDC_AV_CANCEL);
  SetDlgItemText(IDC_AV_TITLE, Text(IDS_AV_AVOIDANCE_DATA));
  CRect client;
  m_list.GetClientRect(&client);
  const int width = client.Width();
  m_list.InsertColumn(kLayerColumn, Text(IDS_AV_LAYER), LVCFMT_LEFT, width * 2 / 5);
  m_list.InsertColumn(kModeColumn, Text(IDS_AV_MODE), LVCFMT_LEFT, 60);
  m_list.InsertColumn(kProximityColumn, Text(IDS_AV_PROXIMITY), LVCFMT_LEFT, 80);
  // Takes what the other columns leave: at a width of 500 they are 200, 60 and 80, and this one
  // gets 300 - 140 = 160. Rounding down keeps the sum within the client width.
  m_list.InsertColumn(kSurfaceColumn, Text(IDS_FEEDBACK_SURFACE), LVCFMT_LEFT, width * 3 / 5 - 140);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  Fill();
  return TRUE;
}

void CAvoidanceLayersDlg::Fill()
{
  m_list.DeleteAllItems();
  if (!m_pQJ3File)
    return;
  const CQuantityUnits* units = CQuantityUnits::Instance();
  for (std::uint16_t layer = 0; layer < m_pQJ3File->NumberOfLayers(); ++layer) {
    const std::uint16_t state = m_pQJ3File->LayerState(layer);
    const int row = m_list.InsertItem(layer, m_pQJ3File->LayerName(layer));
    // Stored on the row that InsertItem returned, so the layer is found again even if the row's
    // position differs from its number.
    m_list.SetItemData(row, layer);
    m_list.SetItemText(row, kModeColumn, ModeText(state));
    wchar_t proximity[64] = {};
    if (units)
      units->FormatHDistance(m_pQJ3File->LayerAvoidanceProximity(layer), 1, proximity, 64);
    m_list.SetItemText(row, kProximityColumn, proximity);
    m_list.SetItemText(row, kSurfaceColumn, SurfaceText(state));
  }
}

// Filling deletes every row and the selection with them, so the layer is looked up again by its
// item data. The focus goes back to the list because the click on a button took it away.
void CAvoidanceLayersDlg::Reselect(std::uint16_t layer)
{
  Fill();
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    if (m_list.GetItemData(row) != layer)
      continue;
    m_list.EnsureVisible(row, FALSE);
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
    break;
  }
  m_list.SetFocus();
}

bool CAvoidanceLayersDlg::SelectedLayer(std::uint16_t& layer) const
{
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || !m_pQJ3File)
    return false;
  const DWORD_PTR data = m_list.GetItemData(row);
  // Compared at full width before the cast to 16 bits, so a larger value cannot wrap round to a
  // valid layer. On false the caller's variable stays as it was.
  if (data >= m_pQJ3File->NumberOfLayers())
    return false;
  layer = static_cast<std::uint16_t>(data);
  return true;
}

// 3D is asked first because the step to 3D sets both flags; asked second, a 3D layer could be
// taken for a 2D one and never reach off.
void CAvoidanceLayersDlg::OnMode()
{
  std::uint16_t layer = 0;
  if (!SelectedLayer(layer))
    return;
  // Off -> 2D -> 3D -> Off.
  if (m_pQJ3File->LayerFor3DAvoidance(layer))
    m_pQJ3File->SetLayerForAvoidance(layer, false, false);
  else if (m_pQJ3File->LayerForAvoidance(layer))
    m_pQJ3File->SetLayerForAvoidance(layer, true, true);
  else
    m_pQJ3File->SetLayerForAvoidance(layer, true, false);
  m_pQJ3File->SetModifiedFlag(1);
  Reselect(layer);
}

void CAvoidanceLayersDlg::OnProximity()
{
  std::uint16_t layer = 0;
  if (!SelectedLayer(layer))
    return;
  const CQuantityUnits* units = CQuantityUnits::Instance();
  if (!units)
    return;
  wchar_t shown[64] = {};
  // Kept for comparison after the keypad closes. A proximity of 1.26 m shown as 1.3 stays 1.26 if
  // the user confirms without editing.
  units->FormatHDistanceForEdit(m_pQJ3File->LayerAvoidanceProximity(layer), 1, shown, 64);
  CString text = shown;
  for (;;) {
    // The minus key is offered so that a negative entry is refused with a message, not hidden.
    CNumericKeypad keypad(this, 0.0, SW_HIDE, true, true, false);
    // Starts from the last text entered, so a refused entry comes back for correction instead of
    // the layer's old value.
    keypad.m_text = text;
    if (keypad.DoModal() != IDOK)
      break;
    text = keypad.m_text;
    // The keypad showed one decimal; its text left as it was keeps the layer's own proximity.
    if (text == shown)
      break;
    const double metres = units->ParseDistance(text);
    // Zero is a valid proximity; only an unset or negative value is refused, and the keypad then
    // opens again.
    if (metres == GEO_UNSET || metres < 0) {
      AfxMessageBox(Text(IDS_PD_NULL_VALUE), MB_ICONSTOP);
      continue;
    }
    m_pQJ3File->SetLayerAvoidanceProximity(layer, metres);
    m_pQJ3File->SetModifiedFlag(1);
    break;
  }
  Reselect(layer);
}

void CAvoidanceLayersDlg::OnSurfaceMode()
{
  std::uint16_t layer = 0;
  if (!SelectedLayer(layer))
    return;
  // The whole state word is read, stepped and written back, so the mode bits set through OnMode
  // survive.
  m_pQJ3File->SetLayerState(layer, NextSurfaceMode(m_pQJ3File->LayerState(layer)));
  m_pQJ3File->SetModifiedFlag(1);
  Reselect(layer);
}

// The dialog has its own button identifiers, so their clicks are passed on to the standard OK and
// Cancel handling.
void CAvoidanceLayersDlg::OnOkButton()
{
  OnOK();
}

void CAvoidanceLayersDlg::OnCancelButton()
{
  OnCancel();
}

// Shares its drawing with the feature layers dialog, so a change to DrawRowInLayerColour alters
// both lists.
void CAvoidanceLayersDlg::OnListCustomDraw(NMHDR* header, LRESULT* result)
{
  // The row's layer is its item data.
  CFeatureLayersDlg::DrawRowInLayerColour(header, result, m_pQJ3File, true);
}
