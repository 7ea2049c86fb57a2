/*
 * Lets the user turn a total station by mouse or arrow keys, flip its face, and start or stop a
 * quick lock or a prism search. Turning lasts from press to release, with m_direction remembering
 * a turn still to be stopped. Quick lock and search are requests to the station that timers then
 * poll until they succeed, fail or are cancelled; success closes the dialog with IDOK. m_busy
 * marks a running quick lock or sister-brand cable search and blocks turning meanwhile. The
 * connection type returned by Port() decides which buttons are offered and which path a press
 * takes.
 */
#include "dovrel/totalstation/TurnArrowDlg.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/totalstation/MireloRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/InputPanel.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/gui/Dc.h"
#include "zentha/PlatformInfo.h"

#include <cmath>

namespace {

constexpr UINT kPromptText = 15996;    // "Press arrows to turn total station"
constexpr UINT kViaText = 16028;       // "via"
constexpr UINT kTurnFaceText = 15995;  // "Turn face"
constexpr UINT kQLockText = 15683;     // "QLock"
constexpr UINT kSearchText = 15763;    // "Search"
constexpr UINT kStopText = 15863;      // "Stop"
constexpr UINT kSerialPortText = 15785; // "(Serial port)"
constexpr UINT kBluetoothText = 15088;  // "(BlueTooth)"
constexpr UINT kQuickLockFailed = 15685;
constexpr UINT kQuickLockProblems = 15686;
constexpr UINT kQuickLockStopped = 15687;
constexpr UINT kSearchProblems = 16078;
constexpr UINT kWaitText = 16443;
constexpr int kTurnSpeed = 110;
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

CString StopSearch()
{
  return Text(kStopText) + L" " + Text(kSearchText);
}

void Show(CWnd* dialog, UINT id, bool show)
{
  if (CWnd* w = dialog->GetDlgItem(static_cast<int>(id)))
    w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

BEGIN_MESSAGE_MAP(CTurnArrowDlg, VU21GenericDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_TIMER()
ON_BN_CLICKED(CTurnArrowDlg::kOk, &CTurnArrowDlg::OnOK)
ON_BN_CLICKED(CTurnArrowDlg::kCancel, &CTurnArrowDlg::OnCancel)
ON_BN_CLICKED(CTurnArrowDlg::kTurnFace, &CTurnArrowDlg::OnTurnFace)
ON_BN_CLICKED(CTurnArrowDlg::kQuickLock, &CTurnArrowDlg::OnQuickLock)
ON_BN_CLICKED(CTurnArrowDlg::kSearch, &CTurnArrowDlg::OnSearch)
END_MESSAGE_MAP()

CTurnArrowDlg::CTurnArrowDlg(CTotalStation* station, CWnd* parent) : VU21GenericDlg(IDD, parent), m_station(station) {}

CTurnArrowDlg::~CTurnArrowDlg()
{
  // OnDestroy has already deleted and nulled these if the window existed, so this matters when the
  // dialog goes without passing through it.
  delete m_turnFace;
  delete m_quickLock;
  delete m_search;
}

void CTurnArrowDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kPortCombo, m_portCombo);
}

// Without a station or comms object the result is a default CString, which matches none of the
// connection names compared in this dialog.
CString CTurnArrowDlg::Port()
{
  if (!m_station || !m_station->Comms())
    return CString();
  return m_station->Comms()->GetParameters().ConnectionType;
}

BOOL CTurnArrowDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  SetDlgItemText(kPrompt, Text(kPromptText));
  SetDlgItemText(kVia, Text(kViaText));

  CClientDC dc(this);
  m_memoryDC.CreateCompatibleDC(&dc);
  if (m_bitmap.LoadBitmap(kArrowBitmap)) {
    BITMAP info{};
    m_bitmap.GetBitmap(&info);
    m_bitmapSize = CSize(info.bmWidth, info.bmHeight);
    // The previous bitmap is kept because OnDestroy must select it back before the arrow bitmap
    // can be deleted.
    m_oldBitmap = m_memoryDC.SelectObject(&m_bitmap);
  }
  if (CWnd* picture = GetDlgItem(kPicture)) {
    picture->GetWindowRect(&m_pictureRect);
    // Mouse points and painting use client coordinates, while GetWindowRect gives screen
    // coordinates.
    ScreenToClient(&m_pictureRect);
    InvalidateRect(&m_pictureRect);
  }
  m_direction = kIdle;

  m_turnFace = new VU21BitmapButton(this, kTurnFace, Text(kTurnFaceText), kDefault, kDefault, kDefault, nullptr,
                                    kDefault, 0, false);
  m_quickLockCaption = Text(kQLockText);
  m_quickLock = new VU21BitmapButton(this, kQuickLock, m_quickLockCaption, kDefault, kDefault, kDefault, nullptr,
                                     kDefault, 0, false);
  m_searchCaption = Text(kSearchText);
  m_search = new VU21BitmapButton(this, kSearch, m_searchCaption, kDefault, kDefault, kDefault, nullptr, kDefault, 0,
                                  false);
  // Raises the buttons above their sibling controls without moving or resizing them.
  for (VU21BitmapButton* b : {m_turnFace, m_quickLock, m_search})
    if (b->GetSafeHwnd())
      b->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Search starts hidden and is shown further down for the external and cable connections.
  if (m_search->GetSafeHwnd())
    m_search->ShowWindow(SW_HIDE);
  // On a WVGA display the turn-face button moves level with the OK button, keeping its own left
  // edge and size.
  if (_isWVGADisplay() && m_turnFace->GetSafeHwnd() && OkButton() && OkButton()->GetSafeHwnd()) {
    CRect ok, face;
    OkButton()->GetWindowRect(&ok);
    ScreenToClient(&ok);
    m_turnFace->GetWindowRect(&face);
    ScreenToClient(&face);
    m_turnFace->MoveWindow(face.left, ok.top, face.Width(), face.Height());
  }

  if (m_station)
    m_portCombo.IgnorePort(m_station->GetComPortNumber());
  m_portCombo.AddPortDescription(1, Text(kSerialPortText).GetString());
  m_portCombo.AddPortDescription(6, Text(kBluetoothText).GetString());
  m_portCombo.Initialise(1, 9, m_selectedPort);

  const CString port = Port();
  const bool sister = m_station && m_station->IsMireloTS();
  if (port == L"Serial Remote" || port == L"Serial Quillon Modem" || port == L"Serial Cable") {
    Show(this, kPortCombo, false);
    Show(this, kVia, false);
  }
  if (port == L"Serial Cable" && m_quickLock->GetSafeHwnd())
    m_quickLock->ShowWindow(SW_HIDE);
  if (port == L"Serial External" && sister) {
    Show(this, kPortCombo, false);
    Show(this, kVia, false);
    // Bit 29 is 0x20000000. CTotalStationSimulator, for one, sets it in sister-brand mode when an
    // RC channel is known and it is neither searching nor tracking.
    if (!(m_station->GetSurveyMenuFlags() & (1u << 29)) && m_quickLock->GetSafeHwnd())
      m_quickLock->ShowWindow(SW_HIDE);
  }
  if ((port == L"Serial External" || port == L"Serial Cable") && m_search->GetSafeHwnd())
    m_search->ShowWindow(SW_SHOW);
  if (m_station && !m_station->CanConnectViaRadio()) {
    Show(this, kPortCombo, false);
    Show(this, kVia, false);
  }
  // The dialog can open while the station is already searching, so the button must then offer to
  // stop that search.
  if (m_station && m_station->IsSearching())
    SetSearchCaption(StopSearch());
  m_busy = false;
  return TRUE;
}

void CTurnArrowDlg::SetSearchCaption(const CString& text)
{
  m_searchCaption = text;
  if (m_search && m_search->GetSafeHwnd())
    m_search->Update(text, kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);
}

void CTurnArrowDlg::SetQuickLockCaption(const CString& text)
{
  m_quickLockCaption = text;
  if (m_quickLock && m_quickLock->GetSafeHwnd())
    m_quickLock->Update(text, kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);
}

// The wait cursor lasts as long as its object. Hiding it when none is shown does nothing, so the
// end paths can call this freely.
void CTurnArrowDlg::ShowWaitCursor(bool show)
{
  if (show)
    m_waitCursor = std::make_unique<VU21WaitCursor>(this, kWaitText);
  else
    m_waitCursor.reset();
}

void CTurnArrowDlg::MessageBoxText(UINT id)
{
  V21MessageBox(L"Error", Text(id), MB_ICONHAND, this);
}

void CTurnArrowDlg::Close(int result)
{
  m_endResult = result;
  // EndDialog lets the current handler finish before the dialog goes, so code after a Close call
  // still runs.
  EndDialog(result);
}

// --- Turning ---

bool CTurnArrowDlg::StartTurn(CPoint point)
{
  // The scale is cut to a whole number, and the 0.1 keeps a value just under one, such as 1.95,
  // from dropping a step. With a 90 by 60 bitmap at scale 2, w is 180 and h is 120: clicks less
  // than 60 from the left edge or more than 120 from it turn horizontally, and the middle third
  // splits into up and down at 60 below the top.
  const int s = static_cast<int>(std::trunc(_checkForHighResolution() + 0.1));
  const int w = m_bitmapSize.cx * s, h = m_bitmapSize.cy * s;
  if (point.x < m_pictureRect.left + w / 3)
    StartTurn(1, true, true);
  else if (point.x > m_pictureRect.left + 2 * w / 3)
    StartTurn(0, true, false);
  else if (point.y < m_pictureRect.top + h / 2)
    StartTurn(2, false, true);
  else
    StartTurn(3, false, false);
  return true;
}

// Directions 0 and 1 are horizontal, 2 and 3 vertical; StopRotating is later told just which of
// the two axes to stop. The pause blocks the UI thread, so a release of the button or key is
// handled after it.
void CTurnArrowDlg::StartTurn(int direction, bool horizontal, bool up)
{
  if (!m_station)
    return;
  m_direction = direction;
  const bool started = m_station->StartRotating(horizontal, up, kTurnSpeed);
  ::Sleep(m_waits.RotatePause);
  // If the start is refused, a stop is sent at once. Should that fail too, m_direction stays set
  // so that the next release tries the stop again.
  if (!started && m_station->StopRotating(direction == 0 || direction == 1)) {
    m_direction = kIdle;
    SetSearchCaption(Text(kSearchText));
  }
}

void CTurnArrowDlg::StopTurn()
{
  // Releases arrive here whether or not a turn is running, so an idle dialog must not send the
  // station a stop.
  if (!m_station || m_direction == kIdle)
    return;
  // m_direction goes idle only when the station accepts the stop; otherwise a later release
  // repeats it.
  if (m_station->StopRotating(m_direction == 0 || m_direction == 1)) {
    m_direction = kIdle;
    SetSearchCaption(Text(kSearchText));
  }
}

void CTurnArrowDlg::OnLButtonDown(UINT flags, CPoint point)
{
  if (!m_busy && m_pictureRect.PtInRect(point)) {
    StartTurn(point);
    return;
  }
  VU21GenericDlg::OnLButtonDown(flags, point);
}

void CTurnArrowDlg::OnLButtonUp(UINT, CPoint)
{
  // The position is not tested, so a release outside the picture ends the turn as well.
  if (!m_busy)
    StopTurn();
}

void CTurnArrowDlg::OnRButtonDown(UINT flags, CPoint point)
{
  OnLButtonDown(flags, point);
  // Taken after the turn has started and its pause has passed, so the hold time does not include
  // that pause.
  m_rightButtonTime = ::GetTickCount();
}

void CTurnArrowDlg::OnRButtonUp(UINT flags, CPoint point)
{
  // A hold longer than RightButtonHold stops the turn on release, while a shorter click leaves the
  // station turning until a later release stops it. The unsigned difference survives a wrap of the
  // tick count: a press at 0xFFFFFF00 and a release at 0x00000100 give 0x200, or 512 ms.
  if (m_rightButtonTime != 0xffffffff && ::GetTickCount() - m_rightButtonTime > m_waits.RightButtonHold)
    OnLButtonUp(flags, point);
  m_rightButtonTime = 0xffffffff;
}

BOOL CTurnArrowDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN) {
    const WPARAM key = pMsg->wParam;
    const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    // While busy, Enter, Escape and the arrows are swallowed so they cannot close the dialog or
    // turn the station. Escape also closes the remote-unit link unless the connection is a cable.
    if (m_busy) {
      if (key == VK_RETURN || key == VK_ESCAPE || arrow) {
        if (key == VK_ESCAPE && Port() != L"Serial Cable" && m_station)
          m_station->CloseRCComms();
        return TRUE;
      }
    } else {
      // Swallowed here so that the default dialog handling does not take them as OK or Cancel.
      if (key == VK_RETURN || key == VK_ESCAPE)
        return TRUE;
      // A held key repeats: only its first press starts the turn.
      if (arrow && m_direction == kIdle) {
        if (key == VK_LEFT)
          StartTurn(0, true, true);
        else if (key == VK_UP)
          StartTurn(2, false, true);
        else if (key == VK_RIGHT)
          StartTurn(1, true, false);
        else
          StartTurn(3, false, false);
      }
    }
  } else if (pMsg->message == WM_KEYUP && !m_busy) {
    // The release of whichever key ends the turn, not just that of the arrow that began it.
    StopTurn();
  }
  return VU21GenericDlg::PreTranslateMessage(pMsg);
}

void CTurnArrowDlg::OnTurnFace()
{
  if (m_busy || !m_station)
    return;
  m_station->TurnFace();
  ::Sleep(m_waits.RotatePause);
}

void CTurnArrowDlg::OnPaint()
{
  // Must be created before the early return: it validates the window, and without that WM_PAINT
  // would be sent again and again.
  CPaintDC dc(this);
  if (!m_bitmapSize.cx || !m_bitmapSize.cy)
    return;
  // On a high-resolution display the bitmap is drawn at its own pixel size, otherwise stretched to
  // the picture control. White pixels are left transparent.
  const bool hiRes = _checkForHighResolution() > 1.0;
  const int w = hiRes ? m_bitmapSize.cx : m_pictureRect.Width();
  const int h = hiRes ? m_bitmapSize.cy : m_pictureRect.Height();
  ::TransparentBlt(dc.m_hDC, m_pictureRect.left, m_pictureRect.top, w, h, m_memoryDC.m_hDC, 0, 0, m_bitmapSize.cx,
                   m_bitmapSize.cy, RGB(255, 255, 255));
}

// --- QuickLock ---

void CTurnArrowDlg::OnQuickLock()
{
  if (m_busy && Port() != L"Serial Cable") {
    // During a quick lock the same button reads "Stop". If the station refuses to cancel, the
    // dialog stays busy and polling goes on.
    if (m_station && m_station->CancelQuicklock()) {
      m_busy = false;
      SetQuickLockCaption(Text(kQLockText));
      KillTimer(kQuickLockTimer);
      ShowWaitCursor(false);
    }
    return;
  }
  // Reset here and not in StartQuickLock, because the retry timer also enters there and would
  // otherwise clear the count that limits retries.
  m_retryCount = 0;
  StartQuickLock();
}

void CTurnArrowDlg::StartQuickLock()
{
  if (!m_station)
    return;
  // The combo's current choice replaces the remembered port, and for the modem connection the
  // station's own port replaces both.
  int port = m_selectedPort;
  const int selection = m_portCombo.GetSafeHwnd() ? m_portCombo.GetCurSel() : CB_ERR;
  if (selection != CB_ERR)
    port = static_cast<int>(m_portCombo.GetItemData(selection));
  const CString connection = Port();
  if (connection == L"Serial Quillon Modem")
    port = m_station->GetComPortNumber();
  // EndQuickLock does not stop this timer; it runs until OnDestroy.
  if (m_station->IsBluetoothConnection())
    SetTimer(kPairingTimer, m_waits.PairingWatch, nullptr);
  if (connection == L"Serial Cable") {
    CSIP::Deactivate();
    return;
  }
  if (m_station->Quicklock(port)) {
    m_startTime = ::GetTickCount();
    m_busy = true;
    SetQuickLockCaption(Text(kStopText));
    CSIP::Deactivate();
    SetTimer(kQuickLockTimer, m_waits.QuickLockPoll, nullptr);
    ShowWaitCursor(true);
  } else {
    MessageBoxText(kQuickLockFailed);
  }
}

void CTurnArrowDlg::EndQuickLock(UINT box)
{
  m_busy = false;
  SetQuickLockCaption(Text(kQLockText));
  // The poll timer is stopped and the state reset before the message box opens, so no further poll
  // can act on a finished request while the box is up. A box id of 0 shows none.
  KillTimer(kQuickLockTimer);
  ShowWaitCursor(false);
  m_retryCount = 0;
  if (box)
    MessageBoxText(box);
}

void CTurnArrowDlg::QuickLockPoll()
{
  if (Port() == L"Serial Cable" || !m_station)
    return;
  const TS_QuickLockReturn status = m_station->GetQuicklockStatus();
  switch (status) {
  case TS_QUICKLOCK_DONE:
    EndQuickLock(0);
    _successbeep();
    m_station->StartFastPositioning();
    Close(IDOK);
    return;
  case TS_QUICKLOCK_RETRY:
    KillTimer(kQuickLockTimer);
    ShowWaitCursor(false);
    // The first retry answer sets the count to 1 and restarts the lock after a delay, with m_busy
    // still set so that the button can cancel. A second one finds the count at 1 and ends with the
    // problem message.
    if (m_retryCount > 0) {
      EndQuickLock(kQuickLockProblems);
    } else {
      SetTimer(kRetryTimer, m_waits.QuickLockRetry, nullptr);
      ++m_retryCount;
    }
    return;
  case TS_QUICKLOCK_RUNNING:
    // A cancel after the time limit removes just the wait cursor. Polling continues, and a later
    // status ends the quick lock through one of the other cases.
    if (::GetTickCount() - m_startTime > m_waits.QuickLockLimit && m_station->CancelQuicklock())
      ShowWaitCursor(false);
    return;
  case TS_QUICKLOCK_NONE:
    // For sister-brand stations this status is not an end: the poll timer keeps running and asks
    // again.
    if (m_station->IsMireloTS())
      return;
    EndQuickLock(kQuickLockProblems);
    return;
  case TS_QUICKLOCK_STOPPED:
    EndQuickLock(kQuickLockStopped);
    return;
  default:
    EndQuickLock(kQuickLockProblems);
    return;
  }
}

// --- Search ---

void CTurnArrowDlg::OnSearch()
{
  if (!m_station)
    return;
  const CString port = Port();
  // The tests run in order: cancel a busy quick lock, stop active tracking, then the sister
  // brand's cable search, and last the ordinary search. A sister-brand station on a cable skips
  // the first two and handles its own stop below.
  if (m_busy && port != L"Serial Cable") {
    if (m_station->CancelQuicklock()) {
      m_busy = false;
      SetQuickLockCaption(Text(kQLockText));
      KillTimer(kQuickLockTimer);
      ShowWaitCursor(false);
    }
    return;
  }
  const bool sister = m_station->IsMireloTS();
  if (m_station->FastPositioningActive() && (port != L"Serial Cable" || !sister)) {
    if (m_station->StopFastPositioning()) {
      m_busy = false;
      SetSearchCaption(Text(kSearchText));
      KillTimer(kSearchTimer);
      ShowWaitCursor(false);
    }
    return;
  }
  if (sister && port == L"Serial Cable") {
    // Second press of the toggle: whatever is running is cancelled, and both the search and the
    // tracking are stopped.
    if (m_station->FastPositioningActive() || m_station->IsSearching() || m_busy) {
      m_station->CancelQuicklock();
      KillTimer(kBrandSearchTimer);
      m_busy = false;
      SetSearchCaption(Text(kSearchText));
      m_station->StopFastPositioning();
      return;
    }
    // GeneralSearch is called through CMireloRoboticTS, so a station of another class ends in the
    // same message as a refused search.
    auto* brand = dynamic_cast<CMireloRoboticTS*>(m_station);
    if (!brand || !brand->GeneralSearch()) {
      MessageBoxText(kSearchProblems);
      return;
    }
    m_startTime = ::GetTickCount();
    m_busy = true;
    SetSearchCaption(Text(kStopText));
    SetTimer(kBrandSearchTimer, m_waits.SearchPoll, nullptr);
    ShowWaitCursor(true);
    return;
  }
  if (!m_station->StartFastPositioning()) {
    MessageBoxText(kQuickLockFailed);
    return;
  }
  // m_busy is not set for this search, so the arrows keep working while SearchPoll waits for the
  // prism.
  SetSearchCaption(Text(kStopText));
  SetTimer(kSearchTimer, m_waits.SearchPoll, nullptr);
  ShowWaitCursor(true);
}

void CTurnArrowDlg::SearchPoll()
{
  // Each poll is a single shot: the timer is stopped here and set again only on the paths that
  // keep waiting.
  KillTimer(kSearchTimer);
  if (!m_station)
    return;
  TS_Measurement m;
  m_station->GetTrackHVD(m);
  if (m_station->FastPositioningActive()) {
    // Success needs both tracking status '1' and a recent measurement; an age of exactly
    // FreshMeasurement still counts. The age is taken with the station's own clock. Status '1'
    // with an older measurement falls to the last branch and ends with the failure beep.
    if (m.status == '1' && m_station->StationClock().TickCount() - m.time <= m_waits.FreshMeasurement) {
      ShowWaitCursor(false);
      _successbeep();
      Close(IDOK);
    } else if (m.status == '2' || m.status == '3' || m.status == '4') {
      SetSearchCaption(StopSearch());
      SetTimer(kSearchTimer, m_waits.SearchRepoll, nullptr);
    } else {
      ShowWaitCursor(false);
      SetSearchCaption(Text(kSearchText));
      _failurebeep();
    }
    return;
  }
  // Without tracking, the station may still be searching; then polling goes on, otherwise the
  // button returns to "Search" with no beep.
  if (!m_station->IsSearching()) {
    ShowWaitCursor(false);
    SetSearchCaption(Text(kSearchText));
  } else {
    SetSearchCaption(StopSearch());
    SetTimer(kSearchTimer, m_waits.SearchRepoll, nullptr);
  }
}

void CTurnArrowDlg::BrandSearchPoll()
{
  KillTimer(kBrandSearchTimer);
  if (!m_station)
    return;
  const TS_QuickLockReturn status = m_station->GetQuicklockStatus();
  if (status == TS_QUICKLOCK_RUNNING) {
    if (::GetTickCount() - m_startTime > m_waits.QuickLockLimit) {
      if (m_station->CancelQuicklock())
        ShowWaitCursor(false);
    } else {
      SetTimer(kBrandSearchTimer, m_waits.SearchRepoll, nullptr);
    }
    return;
  }
  // The state is reset before the status is judged, so success and failure both leave the dialog
  // idle, and before the message box can open.
  ShowWaitCursor(false);
  m_busy = false;
  SetSearchCaption(Text(kSearchText));
  if (status != TS_QUICKLOCK_DONE) {
    MessageBoxText(kSearchProblems);
    return;
  }
  _successbeep();
  m_station->StartFastPositioning();
  Close(IDOK);
}

void CTurnArrowDlg::OnTimer(UINT_PTR id)
{
  switch (id) {
  case kPairingTimer:
    CSIP::ShowTaskbar(CSIP::IsBluetoothDeviceWindowVisible());
    break;
  case kQuickLockTimer:
    QuickLockPoll();
    break;
  case kRetryTimer:
    // Windows timers repeat, so this one is stopped before the restart to give one attempt for
    // each retry.
    KillTimer(kRetryTimer);
    StartQuickLock();
    break;
  case kSearchTimer:
    SearchPoll();
    break;
  case kBrandSearchTimer:
    BrandSearchPoll();
    break;
  default:
    VU21GenericDlg::OnTimer(id);
    break;
  }
}

// --- Closing ---

void CTurnArrowDlg::OnOK()
{
  const int selection = m_portCombo.GetSafeHwnd() ? m_portCombo.GetCurSel() : CB_ERR;
  // The choice is kept in m_selectedPort, which StartQuickLock falls back on when the combo has no
  // selection.
  if (selection != CB_ERR)
    m_selectedPort = static_cast<int>(m_portCombo.GetItemData(selection));
  if (Port() != L"Serial Cable" && m_station)
    m_station->CloseRCComms();
  Close(IDOK);
}

void CTurnArrowDlg::OnCancel()
{
  // A turn still running must be stopped first, since no release would reach this dialog once it
  // has closed.
  StopTurn();
  if (Port() != L"Serial Cable" && m_station)
    m_station->CloseRCComms();
  ShowWaitCursor(false);
  Close(IDCANCEL);
}

void CTurnArrowDlg::OnDestroy()
{
  // Relies on the timer ids being consecutive from kPairingTimer to kBrandSearchTimer; a new timer
  // must lie within that range to be stopped here. Stopping one that is not running does no harm.
  for (UINT_PTR timer = kPairingTimer; timer <= kBrandSearchTimer; ++timer)
    KillTimer(timer);
  delete m_turnFace;
  // Nulled so that the destructor does not delete the button a second time and the caption setters
  // skip it.
  m_turnFace = nullptr;
  delete m_quickLock;
  m_quickLock = nullptr;
  delete m_search;
  m_search = nullptr;
  if (m_oldBitmap && m_memoryDC.m_hDC)
    m_memoryDC.SelectObject(m_oldBitmap);
  m_oldBitmap = nullptr;
  m_memoryDC.DeleteDC();
  m_bitmap.DeleteObject();
  VU21GenericDlg::OnDestroy();
}
