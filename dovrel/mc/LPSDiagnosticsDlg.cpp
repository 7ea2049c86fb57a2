/*
 * Shows a live diagnostics page for one position record: time stamp, status texts, station,
 * position, angles and distance, plus the component's name. The page keeps its own copy of the
 * shared record, and the edit boxes hold pointers into that copy, not into the shared one. Each
 * timer tick takes a fresh copy and then has the boxes updated from it. Angles arrive in degrees
 * and are turned into radians for the angle control.
 */
#include "dovrel/mc/LPSDiagnosticsDlg.h"

#include "platform/gui/WinUser.h"
#include "platform/mfc/DataExchange.h"

namespace {

constexpr UINT IDS_STATUS = 15856; // "Status"
constexpr double kRadiansPerDegree = 0.017453292519943295;

std::wstring Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text.GetString();
}

// An angle of the record in radians; an unset one stays unset rather than becoming a tiny angle.
double Radians(double degrees)
{
  // The unset marker is tested before scaling, since a scaled marker would no longer compare equal
  // to GEO_UNSET. A reading of 90 becomes about 1.5708.
  return degrees == GEO_UNSET ? GEO_UNSET : degrees * kRadiansPerDegree;
}

// The record's 32-bit time stamp seen as the integer box reads it (the same bits).
const std::int32_t* AsInteger(const std::uint32_t* value)
{
  // A pointer is returned rather than a converted value, so the box keeps looking at the field
  // itself and sees later stamps.
  return reinterpret_cast<const std::int32_t*>(value);
}

} // namespace

// --- The angle box ---

CVerticalDegreesAngleEditBox::CVerticalDegreesAngleEditBox(int controlId, int labelId, std::wstring label,
                                                           const double* degrees)
    : CDoubleEditBase(controlId, labelId, std::move(label), degrees)
{
  // m_lastValue is still in degrees here; converting it gives the control a radian value before
  // the first UpdateValue.
  m_value = Radians(m_lastValue);
}

void CVerticalDegreesAngleEditBox::Exchange(CDataExchange* pDX)
{
  DDX_VerticalAngleControl(pDX, m_nControlId, *this);
  HideWithoutLabel(pDX);
}

void CVerticalDegreesAngleEditBox::UpdateValue()
{
  m_value = Radians(Read());
  Refresh();
}

// --- The page ---

BEGIN_MESSAGE_MAP(CLPSDiagnosticsDlg, CDiagnosticsDlg)
ON_WM_TIMER()
ON_BN_CLICKED(CLPSDiagnosticsDlg::kLogButton, &CLPSDiagnosticsDlg::OnLog)
END_MESSAGE_MAP()

std::wstring CLPSDiagnosticsDlg::Widen(const std::string& text)
{
  std::wstring wide;
  wide.reserve(text.size());
  // Each byte becomes one wide character. Going through unsigned char stops sign extension where
  // char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9. Multi-byte sequences are not combined.
  for (char c : text)
    wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

CLPSDiagnosticsDlg::CLPSDiagnosticsDlg(const std::string& componentName, CString tabName,
                                       const mc::CSharedRecord<mc::CLPSPositionData>* record,
                                       VU21GenericDlg* parent)
    : CDiagnosticsDlg(kTemplate, parent), m_pRecord(record), m_componentName(Widen(componentName)),
      m_tabName(tabName)
{
  // With a null record the page still builds, and the boxes show m_shown as it was initialised.
  if (m_pRecord)
    m_shown = m_pRecord->Copy();
  // The boxes below keep addresses of fields in m_shown, so it must stay in place while they
  // exist; refreshes assign into it.
  mc::CLPSPositionData& d = m_shown;
  Add(new CIntegerEditBox(16347, 16348, L"Timestamp", AsInteger(&d.timestamp)));
  Add(new CStringEditBox(16349, 16350, L"System Status", &d.errorText));
  Add(new CStringEditBox(16351, 16352, L"Tracking Status", &d.trackingText));
  Add(new CStringEditBox(16353, 16354, L"Connection (Farnook)", &d.stateText));
  Add(new CRealEditBox(16355, 16356, L"Instrument Height", &d.instrumentHeight));
  Add(new CRealEditBox(16357, 16358, L"Station E", &d.stationEasting));
  Add(new CRealEditBox(16359, 16360, L"Station N", &d.stationNorthing));
  Add(new CRealEditBox(16361, 16362, L"Station Z", &d.stationElevation));
  // The position array is ordered north, east, elevation, so easting is index 1 and northing index
  // 0.
  Add(new CRealEditBox(16363, 16364, L"Position E", &d.position[1]));
  Add(new CRealEditBox(16365, 16366, L"Position N", &d.position[0]));
  Add(new CRealEditBox(16367, 16368, L"Position Z", &d.position[2]));
  Add(new CVerticalDegreesAngleEditBox(16369, 16370, L"Horizonal Angle,", &d.horizontalAngle));
  Add(new CRealEditBox(16371, 16372, L"Distance,", &d.distance));
  Add(new CVerticalDegreesAngleEditBox(16373, 16374, L"Vertical Angle", &d.verticalAngle));
  Add(new CStringEditBox(kNameValue, kNameLabel, L"Name", &m_componentName));
}

CLPSDiagnosticsDlg::~CLPSDiagnosticsDlg() = default;

void CLPSDiagnosticsDlg::AddNameRow()
{
  // If the dialog already has the name control, nothing is added, which avoids duplicate ids.
  if (::GetDlgItem(m_hWnd, kNameValue))
    return;
  // Beside the Log button, in the columns of the page's right-hand rows (dialog units).
  RECT label{153, 134, 233, 144};
  RECT value{235, 132, 297, 146};
  // MapDialogRect turns dialog units into pixels using this dialog's font, so the window must
  // already exist.
  MapDialogRect(&label);
  MapDialogRect(&value);
  const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
  auto add = [&](const wchar_t* cls, DWORD style, const RECT& r, int id) {
    HWND control = ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                     r.bottom - r.top, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     nullptr, nullptr);
    // Controls made with CreateWindowExW start with the system font, so the page's own font is
    // passed on.
    if (control && font)
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  };
  add(L"STATIC", 0, label, kNameLabel);
  add(L"EDIT", WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, value, kNameValue);
}

BOOL CLPSDiagnosticsDlg::OnInitDialog()
{
  // The row is created first so that its controls already exist when the base initialises the
  // page.
  AddNameRow();
  return CDiagnosticsDlg::OnInitDialog();
}

void CLPSDiagnosticsDlg::InitDialog()
{
  SetDlgItemText(kStatusText, Text(IDS_STATUS).c_str());
}

void CLPSDiagnosticsDlg::Refresh()
{
  // Assigning into m_shown keeps the boxes' pointers valid; the copy must precede Update, or they
  // would show the previous record.
  if (m_pRecord)
    m_shown = m_pRecord->Copy();
  Update();
}

void CLPSDiagnosticsDlg::OnTimer(UINT_PTR)
{
  Refresh();
}
