/*
 * Shows the project's layers as a list whose row index is the layer number, and moves the selected
 * objects to the picked layer. OnInitDialog fills the list, the custom draw handler colours its
 * rows, and a double click runs OnOK. The project pointer has to be set before the dialog opens:
 * while it is null the list stays empty and OnOK returns without closing.
 */
#include "velmora/dialogs/ChangeLayersDlg.h"

#include "project/QJ3File.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PointDialogsResource.h"

BEGIN_MESSAGE_MAP(CChangeLayersDlg, CDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_PD_LAYER_LIST, &CChangeLayersDlg::OnListDoubleClick)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_PD_LAYER_LIST, &CChangeLayersDlg::OnListCustomDraw)
END_MESSAGE_MAP()

CChangeLayersDlg::CChangeLayersDlg() : CDialog(IDD_CHANGE_LAYERS) {}

CChangeLayersDlg::~CChangeLayersDlg() = default;

// The mask drops the high byte for the comparison only, so 0x02FFFFFF counts as white too, while
// other values come back unchanged.
COLORREF CChangeLayersDlg::TextColour(COLORREF layerColour)
{
  return (layerColour & 0xFFFFFF) == RGB(255, 255, 255) ? RGB(0, 0, 0) : layerColour;
}

void CChangeLayersDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PD_LAYER_LIST, m_list);
}

BOOL CChangeLayersDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, client.Width());
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (m_pQJ3File) {
    for (std::uint16_t layer = 0; layer < m_pQJ3File->NumberOfLayers(); ++layer)
      m_list.InsertItem(layer, m_pQJ3File->LayerName(layer));
    const int chosen = m_pQJ3File->DefaultLayer();
    // A default layer past the last row selects nothing, and OK then waits for a choice.
    if (chosen < m_list.GetItemCount()) {
      m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_list.SetSelectionMark(chosen);
    }
  }
  m_list.SetFocus();
  return FALSE; // the focus is on the list
}

void CChangeLayersDlg::OnListDoubleClick(NMHDR*, LRESULT* result)
{
  OnOK();
  *result = 0;
}

void CChangeLayersDlg::OnListCustomDraw(NMHDR* header, LRESULT* result)
{
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  // Windows sends the item stage handled below only when this stage asks for it.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
  } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && m_pQJ3File) {
    const auto layer = static_cast<std::uint16_t>(draw->nmcd.dwItemSpec);
    if (layer < m_pQJ3File->NumberOfLayers()) {
      draw->clrText = TextColour(m_pQJ3File->LayerColor(layer));
      draw->clrTextBk = RGB(255, 255, 255);
    }
  }
}

void CChangeLayersDlg::OnOK()
{
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || !m_pQJ3File)
    return;
  m_layer = static_cast<std::uint16_t>(row);
  {
    // The inner block ends the bar's life before the dialog closes.
    CProgressBar bar(velmora::ResourceString(IDS_PD_CHANGING_LAYERS), 40, 100);
    m_pQJ3File->ChangeLayerSelectedPoints(m_layer, &bar);
    m_pQJ3File->ChangeLayerSelectedPLines(m_layer, &bar);
    m_pQJ3File->ChangeLayerSelectedLabels(m_layer, &bar);
  }
  EndDialog(IDOK);
}
