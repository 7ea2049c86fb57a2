/*
 * Owns six receiver status pages from OnInitDialog until DeletePages and hosts them in one tab
 * control. The pages are given the receiver directly, so the code here deals with their lifetime
 * and with the closing buttons. Both buttons run TakeMaskChange before ending the dialog, because
 * the satellites page is gone once the window is destroyed. DeletePages runs from OnDestroy and
 * again from the destructor.
 */
#include "dovrel/dialogs/AsphaltCompactorAdjustDlg.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

BEGIN_MESSAGE_MAP(CAsphaltCompactorAdjustDlg, CSensorAdjustDlg)
ON_BN_CLICKED(CAsphaltCompactorAdjustDlg::kOk, &CAsphaltCompactorAdjustDlg::OnButtonOk)
ON_BN_CLICKED(CAsphaltCompactorAdjustDlg::kCancel, &CAsphaltCompactorAdjustDlg::OnButtonCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAsphaltCompactorAdjustDlg::CAsphaltCompactorAdjustDlg(CGPS* receiver, CImplement* implement, CWnd* parent,
                                                       UINT buttonId)
    : CSensorAdjustDlg(implement, IDD, parent, buttonId), m_parent(parent), m_receiver(receiver)
{
}

CAsphaltCompactorAdjustDlg::~CAsphaltCompactorAdjustDlg()
{
  DeletePages();
}

void CAsphaltCompactorAdjustDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CAsphaltCompactorAdjustDlg::OnInitDialog()
{
  CSensorAdjustDlg::OnInitDialog();
  m_fix = new CGPSStatusFixDlg(m_receiver, this);
  m_info = new CGPSStatusInfoDlg(m_receiver, this);
  m_planning = new CGPSStatusPlanningDlg(m_receiver, this);
  m_position = new CGPSStatusPositioningDlg(m_receiver, this);
  m_satellites = new CGPSStatusSatellitesDlg(m_receiver, this);
  m_advanced = new CGPSStatusAdvanceDlg(m_receiver, this);
  m_tabs.AddDialogToTab(m_fix, L"Fix");
  m_tabs.AddDialogToTab(m_position, L"Position");
  m_tabs.AddDialogToTab(m_satellites, L"Satellites");
  m_tabs.AddDialogToTab(m_info, L"Info");
  m_tabs.AddDialogToTab(m_planning, L"Planning");
  m_tabs.AddDialogToTab(m_advanced, L"Advanced");
  m_tabs.Initialize(2, 0, 2, 2);
  SetOKCancelButtons(kOk, kCancel);
  gpsstatus::SetupRadioInformation(m_receiver);
  UpdateData(FALSE);
  return TRUE;
}

void CAsphaltCompactorAdjustDlg::TakeMaskChange()
{
  UpdateData(TRUE);
  // The flag is raised here but not cleared, so a change recorded earlier survives an unchanged
  // mask.
  if (m_satellites && m_satellites->MaskChanged())
    m_changed = true;
}

void CAsphaltCompactorAdjustDlg::OnButtonOk()
{
  TakeMaskChange();
  OnOK();
}

void CAsphaltCompactorAdjustDlg::OnButtonCancel()
{
  TakeMaskChange();
  OnCancel();
}

void CAsphaltCompactorAdjustDlg::DeletePages()
{
  VU21TabDialog* pages[] = {m_fix, m_position, m_satellites, m_info, m_planning, m_advanced};
  for (VU21TabDialog* page : pages) {
    if (!page)
      continue;
    // The receiver has to let go of the page before its window and object disappear, or it could
    // notify a deleted page.
    if (m_receiver)
      m_receiver->Detach(page);
    if (page->m_hWnd)
      page->DestroyWindow();
    delete page;
  }
  // Null pointers turn the destructor's second pass into a no-op and let TakeMaskChange skip a
  // deleted page.
  m_fix = nullptr;
  m_position = nullptr;
  m_satellites = nullptr;
  m_info = nullptr;
  m_planning = nullptr;
  m_advanced = nullptr;
}

void CAsphaltCompactorAdjustDlg::OnDestroy()
{
  // The pages go first, while the dialog's own window still exists.
  DeletePages();
  CSensorAdjustDlg::OnDestroy();
}
