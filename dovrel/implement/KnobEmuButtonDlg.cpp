/*
 * Keeps a count that two buttons step up and down, and tells the owner window about it from a
 * timer. The button handlers only change the count and redraw; Tick compares it with the last
 * announced one and posts the message. One of the two create calls must come before showing, which
 * moves an existing window.
 */
#include "dovrel/implement/KnobEmuButtonDlg.h"

#include "dovrel/implement/KnobEmuPlacement.h"
#include "platform/mfc/MessageMap.h"

std::atomic<bool> CKnobEmuButtonDlg::s_timerAnnounces{true};

void CKnobEmuButtonDlg::SetTimerAnnounces(bool on)
{
  s_timerAnnounces.store(on);
}

BEGIN_MESSAGE_MAP(CKnobEmuButtonDlg, CDialog)
ON_BN_CLICKED(CKnobEmuButtonDlg::kUp, &CKnobEmuButtonDlg::OnUp)
ON_BN_CLICKED(CKnobEmuButtonDlg::kDown, &CKnobEmuButtonDlg::OnDown)
ON_WM_TIMER()
END_MESSAGE_MAP()

CKnobEmuButtonDlg::CKnobEmuButtonDlg(CWnd* owner, bool second, UINT tickMs)
    : m_owner(owner), m_second(second), m_tickMs(tickMs)
{
}

CKnobEmuButtonDlg::~CKnobEmuButtonDlg() = default;

BOOL CKnobEmuButtonDlg::CreateVertical()
{
  // Set before Create, because OnInitDialog runs inside that call.
  m_horizontal = false;
  return CDialog::Create(kVerticalTemplate, m_owner);
}

BOOL CKnobEmuButtonDlg::CreateHorizontal()
{
  m_horizontal = true;
  return CDialog::Create(kHorizontalTemplate, m_owner);
}

BOOL CKnobEmuButtonDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  if (s_timerAnnounces.load())
    SetTimer(kTimerId, m_tickMs, nullptr);
  return TRUE;
}

void CKnobEmuButtonDlg::PostNcDestroy()
{
  delete this;
}

void CKnobEmuButtonDlg::Show(int x, int y)
{
  ShowKnobAt(*this, x, y, {GetDlgItem(static_cast<int>(kUp)), GetDlgItem(static_cast<int>(kDown))});
}

void CKnobEmuButtonDlg::Show(CWnd* anchor)
{
  PlaceKnobBeside(*this, anchor, {GetDlgItem(static_cast<int>(kUp)), GetDlgItem(static_cast<int>(kDown))});
}

void CKnobEmuButtonDlg::Hide()
{
  ShowWindow(SW_HIDE);
  Invalidate();
}

void CKnobEmuButtonDlg::OnUp()
{
  ++m_count;
  Invalidate();
}

void CKnobEmuButtonDlg::OnDown()
{
  --m_count;
  Invalidate();
}

void CKnobEmuButtonDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimerId)
    Tick();
}

void CKnobEmuButtonDlg::Tick()
{
  // Only the resulting count matters: after the first announcement, two up presses within one tick
  // post one message, and an up followed by a down posts none.
  AnnounceKnobCount(m_owner, m_second ? kSecondKnobMessage : kKnobMessage, m_count, m_announced,
                    m_lastAnnounced,
                    m_second ? L"CKnobEmuButtonDlg::OnTimer KNOBEMU_RotaryKnobRightMsg\r\n"
                             : L"CKnobEmuButtonDlg::OnTimer KNOBEMU_RotaryKnobLeftMsg\r\n");
}
