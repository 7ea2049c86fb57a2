/*
 * Runs the calibration as a small state machine driven by a timer. Each tick compares the
 * compass's state with m_state, and while calibrating it adds a reading to m_points and has Redraw
 * draw the picture anew. Redraw works off screen in m_memoryDC and invalidates the plot area, and
 * OnPaint then copies the result to the window. The Start button clears the points and the scale,
 * and both closing buttons stop the timer and the calibration before they end the dialog.
 */
#include "dovrel/compass/CalibrateTnrCompassDlg.h"

#include "dovrel/compass/TnrCompass.h"

#include <cmath>

namespace {

// String-table ids of the dialog's texts.
constexpr UINT IDS_COMPASS_CONNECTING = 15204;  // "Connecting..."
constexpr UINT IDS_COMPASS_IDLE = 16560;        // "Idle"
constexpr UINT IDS_COMPASS_CALIBRATING = 16561; // "Calibrating..."
constexpr UINT IDS_COMPASS_DONE = 16562;        // "Calibration Done..."
constexpr UINT IDS_COMPASS_TITLE = 16563;       // "Calibrate Serial Compass"
constexpr UINT IDS_COMPASS_START = 16564;       // "Start"

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// Connecting, and a value outside the enum, takes the default branch.
UINT StateText(int state)
{
  switch (state) {
  case CCalibrateTnrCompassDlg::Idle:
    return IDS_COMPASS_IDLE;
  case CCalibrateTnrCompassDlg::Calibrating:
    return IDS_COMPASS_CALIBRATING;
  case CCalibrateTnrCompassDlg::Done:
    return IDS_COMPASS_DONE;
  default:
    return IDS_COMPASS_CONNECTING;
  }
}

// Fills four arguments of the Start button. RGB() leaves the top byte zero, so this value equals
// no colour made with it.
constexpr COLORREF kDefault = 0xFFFFFFFF;

} // namespace

IMPLEMENT_DYNAMIC(CCalibrateTnrCompassDlg, VU21GenericDlg)

BEGIN_MESSAGE_MAP(CCalibrateTnrCompassDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CCalibrateTnrCompassDlg::kOk, &CCalibrateTnrCompassDlg::OnButtonOk)
ON_BN_CLICKED(CCalibrateTnrCompassDlg::kCancel, &CCalibrateTnrCompassDlg::OnButtonCancel)
ON_BN_CLICKED(CCalibrateTnrCompassDlg::kStart, &CCalibrateTnrCompassDlg::OnButtonStart)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CCalibrateTnrCompassDlg::CCalibrateTnrCompassDlg(CTnrCompass* compass, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_compass(compass)
{
}

CCalibrateTnrCompassDlg::~CCalibrateTnrCompassDlg()
{
  // Covers a button that OnDestroy has not already deleted; after OnDestroy the pointer is null
  // and this does nothing.
  delete m_startButton;
}

void CCalibrateTnrCompassDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  // Until the first exchange m_statusText has no window, so its text can be set only after that.
  DDX_Control(pDX, static_cast<int>(kStatus), m_statusText);
}

BOOL CCalibrateTnrCompassDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_statusText.SetWindowText(Text(IDS_COMPASS_CONNECTING));
  if (CWnd* plot = GetDlgItem(static_cast<int>(kPlot))) {
    CRect r;
    plot->GetClientRect(&r);
    // By way of screen coordinates, the control's rectangle ends up in the dialog's client
    // coordinates, which InvalidateRect and OnPaint need.
    plot->ClientToScreen(&r);
    ScreenToClient(&r);
    m_plotRect = r;
  }
  NewMemoryDC();
  SetOKCancelButtons(kOk, kCancel);
  delete m_startButton;
  m_startButton = new VU21BitmapButton(this, kStart, Text(IDS_COMPASS_START), kDefault, kDefault, kDefault, nullptr,
                                       kDefault, FALSE, false);
  CString title = Text(IDS_COMPASS_TITLE);
  SetTitle(kTitle, title);
  if (m_compass)
    m_compass->OpenComms();
  UpdateData(FALSE);
  SetTimer(kTimer, 200, nullptr);
  m_state = Connecting;
  return TRUE;
}

// Discards the picture. The DC goes first, because GDI does not delete a bitmap that is still
// selected into one.
void CCalibrateTnrCompassDlg::NewMemoryDC()
{
  m_memoryDC.DeleteDC();
  m_bitmap.reset();
  CWindowDC window(this);
  m_memoryDC.CreateCompatibleDC(&window);
}

void CCalibrateTnrCompassDlg::OnButtonStart()
{
  if (m_compass) {
    m_compass->StopCalibration();
    m_compass->StartCalibration();
  }
  m_scale = 1.0;
  m_points.clear();
  m_statusText.SetWindowText(Text(IDS_COMPASS_CALIBRATING));
  // Set without asking whether the compass is online: if it is not, the next tick returns to
  // Connecting and stops the calibration.
  m_state = Calibrating;
}

void CCalibrateTnrCompassDlg::OnButtonOk()
{
  KillTimer(kTimer);
  if (m_compass)
    m_compass->StopCalibration();
  EndDialog(IDOK);
}

void CCalibrateTnrCompassDlg::OnButtonCancel()
{
  KillTimer(kTimer);
  if (m_compass)
    m_compass->StopCalibration();
  EndDialog(IDCANCEL);
}

void CCalibrateTnrCompassDlg::OnOK()
{
  OnButtonOk();
}

void CCalibrateTnrCompassDlg::OnCancel()
{
  OnButtonCancel();
}

void CCalibrateTnrCompassDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer || !m_compass)
    return;
  const int before = m_state;
  if (m_compass->Online()) {
    if (m_state == Calibrating) {
      const double x = m_compass->GetMagX(), y = m_compass->GetMagY();
      // Weak readings are passed over: (6, 8) has length exactly 10 and is skipped. The end of the
      // calibration is also noticed only on a tick whose reading passes this test.
      if (std::sqrt(x * x + y * y) > 10) {
        const bool done = !m_compass->Calibrating();
        if (!done)
          m_points.emplace_back(x, y);
        Redraw(done);
      }
    } else if (m_state == Connecting) {
      m_state = Idle;
    }
  } else if (m_state != Connecting) {
    m_state = Connecting;
    m_compass->StopCalibration();
    NewMemoryDC();
    InvalidateRect(&m_plotRect, TRUE);
  }
  // Redraw may have set Done, so the comparison comes after it.
  if (m_state != before)
    ShowState();
}

void CCalibrateTnrCompassDlg::Redraw(bool done)
{
  const int width = m_plotRect.right - m_plotRect.left, height = m_plotRect.bottom - m_plotRect.top;
  CWindowDC window(this);
  auto bitmap = std::make_unique<CBitmap>();
  // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and one compatible
  // with it would lose the colours.
  bitmap->CreateCompatibleBitmap(&window, width, height);
  m_memoryDC.SelectObject(bitmap.get());
  // Frees the former bitmap, which the SelectObject above has just released from the DC.
  m_bitmap = std::move(bitmap);
  m_memoryDC.FillSolidRect(0, 0, width, height, ::GetSysColor(COLOR_BTNFACE));
  m_memoryDC.SetBkMode(TRANSPARENT);
  m_memoryDC.SelectStockObject(NULL_BRUSH);
  CPen black(PS_SOLID, 2, RGB(0, 0, 0));
  CPen green(PS_SOLID, 2, RGB(0, 192, 0));
  CPen* previous = m_memoryDC.SelectObject(&black);
  const int cx = width / 2, cy = height / 2;
  m_memoryDC.MoveTo(0, cy);
  m_memoryDC.LineTo(width, cy);
  m_memoryDC.MoveTo(cx, 0);
  m_memoryDC.LineTo(cx, height);
  if (done) {
    // The axes are already drawn, so only the points turn green.
    m_memoryDC.SelectObject(&green);
    m_state = Done;
  }
  for (const auto& [px, py] : m_points) {
    const double x = px / m_scale + cx, y = py / m_scale + cy, d = 0.125 * m_scale;
    m_memoryDC.Ellipse(static_cast<int>(x - d), static_cast<int>(y - d), static_cast<int>(x + d),
                       static_cast<int>(y + d));
    // The scale grows until the farthest point fits the smaller half of the plot. With cx = 100,
    // cy = 50 and r = 250 it goes from 1 to 2.5, then to 5. Points drawn earlier in this pass keep
    // their places until the next redraw.
    const double r = std::sqrt(px * px + py * py);
    if (r > cx * m_scale)
      m_scale = r / cx;
    if (r > cy * m_scale)
      m_scale = r / cy;
  }
  // Takes the local pens out of the DC before they are destroyed at the end of the method.
  m_memoryDC.SelectObject(previous);
  InvalidateRect(&m_plotRect, TRUE);
}

void CCalibrateTnrCompassDlg::ShowState()
{
  m_statusText.SetWindowText(Text(StateText(m_state)));
}

void CCalibrateTnrCompassDlg::OnPaint()
{
  // Needed even with nothing to copy: constructing it validates the update region, without which
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  dc.BitBlt(m_plotRect.left, m_plotRect.top, m_plotRect.right - m_plotRect.left, m_plotRect.bottom - m_plotRect.top,
            &m_memoryDC, 0, 0, SRCCOPY);
}

void CCalibrateTnrCompassDlg::OnDestroy()
{
  delete m_startButton;
  m_startButton = nullptr;
  VU21GenericDlg::OnDestroy();
}
