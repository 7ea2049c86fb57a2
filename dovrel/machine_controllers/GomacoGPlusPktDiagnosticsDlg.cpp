/*
 * Shows the controller's packet bytes in hex, one row of eight per block, with the packet counters
 * beside them. A timer drives Refresh, while OnRowCheck sets the m_update flag that lets a row
 * follow the controller or freezes it. Refresh remembers the bytes already on screen in m_shown
 * and writes only those that differ.
 */
#include "dovrel/machine_controllers/GomacoGPlusPktDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"

// The ids are not consecutive, hence a table: 15445, for one, is skipped in the fifth row and
// opens the sixth.
const UINT CGomacoGPlusPktDiagnosticsDlg::kByteIds[kRows][8] = {
    {15424, 15425, 15426, 15427, 15428, 15429, 15430, 15431},
    {15845, 15846, 15847, 15848, 15849, 15850, 15851, 15852},
    {15830, 15831, 15832, 15833, 15834, 15835, 15836, 15837},
    {15433, 15434, 15435, 15436, 15437, 15438, 15439, 15440},
    {15443, 15444, 15446, 15447, 15448, 15449, 15450, 15451},
    {15445, 15453, 15454, 15455, 15456, 15457, 15458, 15459},
    {15461, 15462, 15463, 15464, 15465, 15466, 15467, 15468},
    {15839, 15840, 15841, 15842, 15844, 15853, 15854, 15855},
};

BEGIN_MESSAGE_MAP(CGomacoGPlusPktDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(BN_CLICKED, 15229, 15251, &CGomacoGPlusPktDiagnosticsDlg::OnRowCheck)
END_MESSAGE_MAP()

CGomacoGPlusPktDiagnosticsDlg::CGomacoGPlusPktDiagnosticsDlg(CGomacoGPlus* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CGomacoGPlusPktDiagnosticsDlg::~CGomacoGPlusPktDiagnosticsDlg() = default;

BOOL CGomacoGPlusPktDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // The boxes are set from m_update before the first Refresh, so they agree with the rows it
  // fills. CheckDlgButton sends no click, so OnRowCheck does not run here.
  for (int row = 0; row < kRows; ++row)
    CheckDlgButton(kRowChecks[row], m_update[row] ? BST_CHECKED : BST_UNCHECKED);
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CGomacoGPlusPktDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CGomacoGPlusPktDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CGomacoGPlusPktDiagnosticsDlg::OnRowCheck(UINT id)
{
  // The mapped id range may hold other buttons; an id that is not in kRowChecks changes no row.
  for (int row = 0; row < kRows; ++row)
    if (kRowChecks[row] == id)
      m_update[row] = IsDlgButtonChecked(id) == BST_CHECKED;
}

void CGomacoGPlusPktDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  m_controller->GetPacketContents(m_contents.data());
  for (int row = 0; row < kRows; ++row) {
    // A frozen row keeps its last text. Its m_shown bytes stay too, so after it is ticked again
    // only the bytes that changed meanwhile are written.
    if (!m_update[row])
      continue;
    // Turns a block number into a byte offset: block 2 starts at byte 16.
    const int base = 8 * kRowBlocks[row];
    for (int i = 0; i < 8; ++i) {
      const BYTE b = m_contents[base + i];
      // m_shownOnce forces the first write, since a byte equal to the initial content of m_shown
      // would otherwise leave its control unwritten. m_shown is indexed by packet byte, so two
      // rows must not share a block.
      if (m_shownOnce[row] && m_shown[base + i] == b)
        continue;
      CString text;
      text.Format(L"%02x", b);
      SetDlgItemText(kByteIds[row][i], text);
      m_shown[base + i] = b;
    }
    m_shownOnce[row] = true;
  }
  int c[15];
  m_controller->GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11],
                                c[12], c[13], c[14]);
  // Elevation, steering, stationing, curvature rear, curvature front, then the seven received.
  const int shown[12] = {c[0], c[1], c[4], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14]};
  for (int i = 0; i < 12; ++i) {
    CString text;
    text.Format(L"%d", shown[i]);
    controller_menus::ShowChanged(*this, kCountIds[i], text);
  }
}
