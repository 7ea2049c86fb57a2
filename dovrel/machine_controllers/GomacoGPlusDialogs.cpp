/*
 * Lets the user edit points as distances in two modal dialogs that share one pattern. The caller
 * supplies plain doubles, OnInitDialog copies them into the distance edits, and DoDataExchange
 * moves them between those edits and the controls. OnOK pulls the controls back through the same
 * path and stores the doubles, which the caller reads once the dialog has closed with IDOK. In
 * both dialogs the position in m_edits decides which coordinate an edit holds, so loading,
 * exchange and storing must use the same order.
 */
#include "dovrel/machine_controllers/GomacoGPlusDialogs.h"

#include "pemrin/QuantityUnits.h"

namespace {

// String resource ids, a separate number space from control ids: 15855 and 15860 are also used for
// controls on the "G+" page without a clash.
constexpr UINT IDS_MAIN_POI_X = 15559;
constexpr UINT IDS_MAIN_POI_Y = 15662;
constexpr UINT IDS_SECONDARY_POI_X = 15734;
constexpr UINT IDS_SECONDARY_POI_Y = 15855;
constexpr UINT IDS_POI_TITLE = 15860;
// The labels of the steering points dialog.
constexpr UINT kMainXLabel = 14678;
constexpr UINT kMainYLabel = 14676;
constexpr UINT kSecondaryXLabel = 14679;
constexpr UINT kSecondaryYLabel = 14677;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// Both dialogs carry the same title string, so only the control ids are passed in.
void SetUpTitleAndButtons(VU21GenericDlg& dialog, UINT titleId, UINT okId, UINT cancelId)
{
  CString title = Text(IDS_POI_TITLE);
  dialog.SetTitle(titleId, title);
  dialog.SetOKCancelButtons(okId, cancelId);
}

} // namespace

// ---- steering points ----

BEGIN_MESSAGE_MAP(CGomacoGPlusPOIDlg, VU21GenericDlg)
ON_BN_CLICKED(CGomacoGPlusPOIDlg::kOk, &CGomacoGPlusPOIDlg::OnOK)
ON_BN_CLICKED(CGomacoGPlusPOIDlg::kCancel, &CGomacoGPlusPOIDlg::OnCancel)
END_MESSAGE_MAP()

CGomacoGPlusPOIDlg::CGomacoGPlusPOIDlg(double mainX, double mainY, double secondaryX, double secondaryY,
                                       CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_mainX(mainX), m_mainY(mainY), m_secondaryX(secondaryX),
      m_secondaryY(secondaryY)
{
}

void CGomacoGPlusPOIDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  // The order fixes the meaning of m_edits: main X, main Y, secondary X, secondary Y. OnInitDialog
  // and OnOK rely on it.
  const UINT ids[4] = {kMainX, kMainY, kSecondaryX, kSecondaryY};
  for (int i = 0; i < 4; ++i)
    DDX_HorizontalDistanceControl(pDX, ids[i], m_edits[i]);
}

BOOL CGomacoGPlusPOIDlg::OnInitDialog()
{
  const double values[4] = {m_mainX, m_mainY, m_secondaryX, m_secondaryY};
  for (int i = 0; i < 4; ++i) {
    // Value and units are set before the base call, so that a data exchange run from there already
    // finds them.
    m_edits[i].m_value = values[i];
    m_edits[i].SetUnits(CQuantityUnits::Instance());
  }
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kMainXLabel, Text(IDS_MAIN_POI_X));
  SetDlgItemText(kMainYLabel, Text(IDS_MAIN_POI_Y));
  SetDlgItemText(kSecondaryXLabel, Text(IDS_SECONDARY_POI_X));
  SetDlgItemText(kSecondaryYLabel, Text(IDS_SECONDARY_POI_Y));
  SetUpTitleAndButtons(*this, kTitle, kOk, kCancel);
  // Passes FALSE to write the values out to the controls, through DoDataExchange.
  UpdateData(FALSE);
  return TRUE;
}

void CGomacoGPlusPOIDlg::OnOK()
{
  // Has to come first: until the controls are read, each m_value still holds what OnInitDialog put
  // there.
  UpdateData(TRUE);
  m_mainX = m_edits[0].m_value;
  m_mainY = m_edits[1].m_value;
  m_secondaryX = m_edits[2].m_value;
  m_secondaryY = m_edits[3].m_value;
  EndDialog(IDOK);
}

// Closes without UpdateData, so the four public values stay as the constructor set them.
void CGomacoGPlusPOIDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

// ---- bridge-deck points ----

BEGIN_MESSAGE_MAP(CGomacoGPlusBridgeDeckPOIsDlg, VU21GenericDlg)
ON_BN_CLICKED(CGomacoGPlusBridgeDeckPOIsDlg::kOk, &CGomacoGPlusBridgeDeckPOIsDlg::OnOK)
ON_BN_CLICKED(CGomacoGPlusBridgeDeckPOIsDlg::kCancel, &CGomacoGPlusBridgeDeckPOIsDlg::OnCancel)
END_MESSAGE_MAP()

CGomacoGPlusBridgeDeckPOIsDlg::CGomacoGPlusBridgeDeckPOIsDlg(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

void CGomacoGPlusBridgeDeckPOIsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  // The twelve controls must have consecutive ids, from 16443 up to 16454.
  for (UINT i = 0; i < 12; ++i)
    DDX_HorizontalDistanceControl(pDX, kFirstEdit + i, m_edits[i]);
}

BOOL CGomacoGPlusBridgeDeckPOIsDlg::OnInitDialog()
{
  // X and Y alternate in m_edits: point index 2 uses edits 4 and 5, which are controls 16447 and
  // 16448, labelled X3 and Y3 in the id list.
  for (int i = 0; i < 6; ++i) {
    m_edits[2 * i].m_value = m_x[i];
    m_edits[2 * i + 1].m_value = m_y[i];
  }
  for (CHorizontalDistanceEdit& edit : m_edits)
    edit.SetUnits(CQuantityUnits::Instance());
  VU21GenericDlg::OnInitDialog();
  SetUpTitleAndButtons(*this, kTitle, kOk, kCancel);
  UpdateData(FALSE);
  return TRUE;
}

void CGomacoGPlusBridgeDeckPOIsDlg::OnOK()
{
  UpdateData(TRUE);
  // The reverse of the interleaving in OnInitDialog; both loops must change together.
  for (int i = 0; i < 6; ++i) {
    m_x[i] = m_edits[2 * i].m_value;
    m_y[i] = m_edits[2 * i + 1].m_value;
  }
  EndDialog(IDOK);
}

// m_x and m_y are written only in OnOK, so they keep what the caller filled in.
void CGomacoGPlusBridgeDeckPOIsDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}
