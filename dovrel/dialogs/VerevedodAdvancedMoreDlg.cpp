/*
 * Runs a small settings box with a two-item switch-input list and a button that opens a further
 * dialog. OnInitDialog builds the button, fills the list and selects the item that matches
 * m_firstInput; OnOK turns the selection back into m_firstInput, which Cancel leaves as it was.
 * The further dialog must be attached before this one opens, because the button is shown or hidden
 * only then.
 */
#include "dovrel/dialogs/VerevedodAdvancedMoreDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/dialogs/ValveStrings.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using namespace sensordlg;
using namespace valvedlg;

BEGIN_MESSAGE_MAP(CVerevedodAdvancedMoreDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CVerevedodAdvancedMoreDlg::kOk, &CVerevedodAdvancedMoreDlg::OnOK)
ON_BN_CLICKED(CVerevedodAdvancedMoreDlg::kCancel, &CVerevedodAdvancedMoreDlg::OnCancel)
ON_BN_CLICKED(CVerevedodAdvancedMoreDlg::kMore, &CVerevedodAdvancedMoreDlg::OnMore)
END_MESSAGE_MAP()

CVerevedodAdvancedMoreDlg::CVerevedodAdvancedMoreDlg(bool firstInput, bool firstLabel, CWnd* parent,
                                                     UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_firstInput(firstInput), m_firstLabel(firstLabel)
{
}

CVerevedodAdvancedMoreDlg::~CVerevedodAdvancedMoreDlg()
{
  // Already null when OnDestroy has run, and deleting null does nothing.
  delete m_moreButton;
}

void CVerevedodAdvancedMoreDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kInput, m_input);
}

VU21BitmapButton* CVerevedodAdvancedMoreDlg::Button(UINT id) const
{
  return id == kMore ? m_moreButton : nullptr;
}

BOOL CVerevedodAdvancedMoreDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_moreButton = MakeTextButton(this, kMore, Text(IDS_MORE));
  SetOKCancelButtons(kOk, kCancel);
  if (!m_more)
    m_moreButton->ShowWindow(SW_HIDE);
  CString title = Text(IDS_ADVANCED_VALVE_SETTINGS);
  SetTitle(kTitle, title);
  m_input.AddString(Text(m_firstLabel ? IDS_SIMPLE : IDS_SMARTKNOB), 0, SWITCH_CONFIG_SMARTKNOB);
  m_input.AddString(Text(IDS_CAN_INPUT), 0, SWITCH_CONFIG_CAN_INPUT);
  // Relies on the order of the two AddString calls above, whereas OnOK goes by item data and does
  // not.
  m_input.SetCurSel(m_firstInput ? 0 : 1);
  UpdateData(FALSE);
  // The dialog handles no tick of its timer.
  SetTimer(kTimer, kTimerMs, nullptr);
  return TRUE;
}

void CVerevedodAdvancedMoreDlg::OnOK()
{
  // Read before the base class handles OK, while the list still has its window.
  m_firstInput = m_input.GetCurSelItemData() == SWITCH_CONFIG_SMARTKNOB;
  VU21GenericDlg::OnOK();
}

void CVerevedodAdvancedMoreDlg::OnCancel()
{
  VU21GenericDlg::OnCancel();
}

void CVerevedodAdvancedMoreDlg::OnMore()
{
  if (m_more)
    m_more->DoModal();
}

void CVerevedodAdvancedMoreDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21GenericDlg::OnDestroy();
  // Clearing the pointer as well keeps the destructor from freeing the button twice.
  delete m_moreButton;
  m_moreButton = nullptr;
}
