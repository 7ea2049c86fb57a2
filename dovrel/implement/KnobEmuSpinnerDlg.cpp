/*
 * Turns the steps of a spin control into a running count and announces that count to the owner
 * from a timer. OnInitDialog creates the spin control, its notifications change the count, and
 * Tick posts it. The count is kept apart from the control's own position, so the range given at
 * construction limits only the position.
 */
#include "dovrel/implement/KnobEmuSpinnerDlg.h"

#include "dovrel/implement/KnobEmuPlacement.h"
#include "platform/gui/CommCtrl.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MessageMap.h"

#include <algorithm>
#include <climits>

int CKnobEmuSpinnerDlg::s_lastAnnounced = -10000;

BEGIN_MESSAGE_MAP(CKnobEmuSpinnerDlg, CDialog)
ON_NOTIFY(UDN_DELTAPOS, CKnobEmuSpinnerDlg::kSpinner, &CKnobEmuSpinnerDlg::OnDeltaposKnobSpinner)
ON_WM_TIMER()
END_MESSAGE_MAP()

CKnobEmuSpinnerDlg::CKnobEmuSpinnerDlg(CWnd* owner, bool vertical, unsigned range, UINT tickMs)
    : m_owner(owner), m_vertical(vertical), m_range(range), m_tickMs(tickMs)
{
}

CKnobEmuSpinnerDlg::~CKnobEmuSpinnerDlg() = default;

BOOL CKnobEmuSpinnerDlg::Create()
{
  return CDialog::Create(kTemplate, m_owner);
}

BOOL CKnobEmuSpinnerDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  CreateSpinner();
  // A period of zero starts no timer; the count is then announced only when Tick is called
  // directly.
  if (m_tickMs)
    SetTimer(kTimerId, m_tickMs, nullptr);
  return TRUE;
}

void CKnobEmuSpinnerDlg::CreateSpinner()
{
  CRect client;
  GetClientRect(&client);
  // Across, the control is wider than the window and much lower, as the knob is drawn so.
  const int width = std::max(8, client.Width() - 5 + (m_vertical ? 0 : 25));
  // For a 100 by 100 client area laid across, the width is 100 - 5 + 25 = 120 and the height 100 -
  // 5 - 60 = 35. The floor of 8 keeps a small window from giving a zero or negative size.
  const int height = std::max(8, client.Height() - 5 - (m_vertical ? 0 : 60));
  const DWORD style = WS_CHILD | WS_VISIBLE | (m_vertical ? UDS_ARROWKEYS : UDS_HORZ);
  m_spin = std::make_unique<CSpinButtonCtrl>();
  if (!m_spin->Create(style, CRect(0, 0, width, height), this, kSpinner))
    return;
  // Cut to INT_MAX first, as a larger unsigned range would turn negative in the cast.
  m_spin->SetRange32(0, static_cast<int>(std::min<unsigned>(m_range, INT_MAX)));
  UDACCEL step{1, 1}; // after one second, still one at a time
  m_spin->SendMessage(UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
}

void CKnobEmuSpinnerDlg::PostNcDestroy()
{
  m_spin.reset();
  delete this;
}

void CKnobEmuSpinnerDlg::Show(int x, int y)
{
  ShowKnobAt(*this, x, y, {m_spin.get()});
}

void CKnobEmuSpinnerDlg::Show(CWnd* anchor)
{
  PlaceKnobBeside(*this, anchor, {m_spin.get()});
}

void CKnobEmuSpinnerDlg::Hide()
{
  ShowWindow(SW_HIDE);
}

void CKnobEmuSpinnerDlg::OnDeltaposKnobSpinner(NMHDR* header, LRESULT* result)
{
  const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
  // From INT_MAX - 1 a step of +5 is clamped to INT_MAX, and the step after that gives 0.
  if (m_count == INT_MAX) {
    m_count = 0;
  } else {
    // Kept within the int range: the count restarts only from its top, never wraps below.
    const long long next = static_cast<long long>(m_count) + step->iDelta;
    m_count = static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX));
  }
  *result = 0; // the step is always allowed
}

void CKnobEmuSpinnerDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimerId)
    Tick();
}

void CKnobEmuSpinnerDlg::Tick()
{
  AnnounceKnobCount(m_owner, kKnobMessage, m_count, m_announced, s_lastAnnounced,
                    L"CKnobEmuSpinnerDlg::OnTimer KNOBEMU_RotaryKnobLeftMsg\r\n");
}
