/*
 * Moves the mine's settings between the members of CMineInfo and one section of the application
 * profile, and lets the user edit two of them. Decimal numbers and the UTC offset are kept as
 * text, the other numbers as profile integers, so reading and writing must use the same form for a
 * key. The dialog works on its own two members and writes nothing to the profile itself: whoever
 * opens it fills them before and takes them back after IDOK.
 */
#include "velmora/dialogs/MineInfo.h"

#include "velmora/StringManager.h"
#include "velmora/resources/ProductionQueryResource.h"

#include <cmath>
#include <cwchar>

namespace {

// The one key that is no string-table text.
constexpr const wchar_t* kMineIdKey = L"Mine ID";
// The mine name's key, "Description", as the control points' column text holds it.
constexpr const wchar_t* kMineDescriptionKey = L"Description";

const CString& MineSection() { return velmora::ResourceString(IDS_MINE_SECTION); }

// A stored number as far as it reads, 0 when the text holds none; what the C library reads as no
// finite number ("nan", "inf", beyond a double) holds none either.
double MineDecimal(CWinApp& app, UINT key)
{
  // The empty default makes a missing key read as 0, just like a text without a number.
  const CString text = app.GetProfileString(MineSection(), velmora::ResourceString(key), L"");
  // Reading stops at the first character that cannot belong to the number, so "12.5 m" gives 12.5.
  const double value = std::wcstod(static_cast<LPCWSTR>(text), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

int MineInt(CWinApp& app, UINT key, int missing)
{
  // GetProfileInt returns an unsigned value; the cast brings a stored negative number back as
  // negative.
  return static_cast<int>(app.GetProfileInt(MineSection(), velmora::ResourceString(key), missing));
}

void MineWriteDecimal(CWinApp& app, UINT key, double value)
{
  CString text;
  // The format comes from the string table, so that text must hold one conversion that takes a
  // double.
  text.Format(velmora::ResourceString(IDS_MINE_NUMBER_FORMAT), value);
  app.WriteProfileString(MineSection(), velmora::ResourceString(key), text);
}

} // namespace

CMineInfo::CMineInfo() = default;
CMineInfo::~CMineInfo() = default;

bool CMineInfo::SetMineName(const CString& name)
{
  // A text of 64 characters is taken, one of 65 is refused before the member changes.
  if (name.GetLength() > kMaxNameLength)
    return false;
  m_mineName = name;
  return true;
}

void CMineInfo::ReadSettings()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  // Without an application object this point is not reached and the members keep their values.
  m_mineId = static_cast<int>(app->GetProfileInt(MineSection(), kMineIdKey, 0));
  m_mineName = app->GetProfileString(MineSection(), kMineDescriptionKey, L"");
  m_offsetEast = MineDecimal(*app, IDS_MINE_OFFSET_EAST);
  m_offsetNorth = MineDecimal(*app, IDS_MINE_OFFSET_NORTH);
  m_offsetHeight = MineDecimal(*app, IDS_MINE_OFFSET_HEIGHT);
  m_ceiling = MineDecimal(*app, IDS_MINE_CEILING);
  m_floor = MineDecimal(*app, IDS_MINE_FLOOR);
  const CString utc = app->GetProfileString(MineSection(), velmora::ResourceString(IDS_MINE_OFFSET_UTC), L"");
  // An empty or unreadable text gives 0, and base 10 keeps a leading zero from meaning octal:
  // "010" is 10.
  m_offsetUtc = static_cast<int>(std::wcstol(static_cast<LPCWSTR>(utc), nullptr, 10));
  m_timeLapse = MineInt(*app, IDS_MINE_TIME_LAPSE, 0);
  m_slopeFactor = MineInt(*app, IDS_MINE_SLOPE_FACTOR, 0);
  m_dbUser = MineInt(*app, IDS_MINE_DB_USER, 0);
  m_timeInterval = MineInt(*app, IDS_MINE_TIME_INTERVAL, 300);
}

void CMineInfo::SaveSettings()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  app->WriteProfileInt(MineSection(), kMineIdKey, m_mineId);
  app->WriteProfileString(MineSection(), kMineDescriptionKey, m_mineName);
  MineWriteDecimal(*app, IDS_MINE_OFFSET_EAST, m_offsetEast);
  MineWriteDecimal(*app, IDS_MINE_OFFSET_NORTH, m_offsetNorth);
  MineWriteDecimal(*app, IDS_MINE_OFFSET_HEIGHT, m_offsetHeight);
  MineWriteDecimal(*app, IDS_MINE_CEILING, m_ceiling);
  MineWriteDecimal(*app, IDS_MINE_FLOOR, m_floor);
  CString utc;
  // Written as text because ReadSettings parses this key from a string.
  utc.Format(L"%d", m_offsetUtc);
  app->WriteProfileString(MineSection(), velmora::ResourceString(IDS_MINE_OFFSET_UTC), utc);
  app->WriteProfileInt(MineSection(), velmora::ResourceString(IDS_MINE_TIME_LAPSE), m_timeLapse);
  app->WriteProfileInt(MineSection(), velmora::ResourceString(IDS_MINE_SLOPE_FACTOR), m_slopeFactor);
  app->WriteProfileInt(MineSection(), velmora::ResourceString(IDS_MINE_DB_USER), m_dbUser);
}

// ----- The dialog -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMineInfoDlg, CDialog)
END_MESSAGE_MAP()

CMineInfoDlg::CMineInfoDlg(CWnd* pParent) : CDialog(static_cast<UINT>(IDD_MINE_INFO), pParent) {}

CMineInfoDlg::~CMineInfoDlg() = default;

UINT CMineInfoDlg::ShownTimeLapse(int stored)
{
  // A mine without a stored lapse reads as 0, which the range check in DoDataExchange would
  // refuse; it is shown as 10 instead.
  return stored >= 1 && stored <= 60 ? static_cast<UINT>(stored) : 10u;
}

void CMineInfoDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MINE_NAME, m_mineName);
  DDV_MaxChars(pDX, m_mineName, CMineInfo::kMaxNameLength);
  DDX_Text(pDX, IDC_MINE_TIME_LAPSE, m_timeLapse);
  DDV_MinMaxUInt(pDX, m_timeLapse, 1, 60);
}

void CMineInfoDlg::OnOK()
{
  // The standard messages refuse a name over 64 characters and a lapse outside 1 to 60.
  if (!UpdateData(TRUE))
    return;
  // The length check lets an empty name through, so it is tested here, after the exchange has
  // filled the member.
  if (m_mineName.IsEmpty()) {
    MessageBox(velmora::ResourceString(IDS_MINE_NAME_EMPTY), velmora::ResourceString(IDS_MINE_ERROR_CAPTION),
               MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* name = GetDlgItem(IDC_MINE_NAME))
      GotoDlgCtrl(name);
    return;
  }
  // Ends the dialog directly, since the base OnOK would run the exchange a second time.
  EndDialog(IDOK);
}
