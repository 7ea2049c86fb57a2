// The period page: start and end, each a date and a time of day in local time, kept in the query
// object as seconds since 1970 UTC. An unset period shows the last day up to now.
#include "nimqext/HostPages.h"

#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"
#include "platform/base/WinTime.h"

#include <ctime>

namespace nimq_ext {

using pages::HostResources;
using pages::HostText;

namespace {

// In seconds, like the times in the query object: 86400.
constexpr std::int64_t kDay = 24 * 3600;

void SetPicker(HWND page, int id, const SYSTEMTIME& st)
{
  ::SendDlgItemMessageW(page, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

} // namespace

// The current time is read through m_clock wherever the page needs a default period, so replacing
// that one function changes both the reset and the load.
CWPDateTimeSelectDlg::CWPDateTimeSelectDlg()
    : CWizardPage(IDD_NQ_DATE_TIME, HostResources()),
      m_clock([] { return static_cast<std::int64_t>(std::time(nullptr)); })
{
}

CString CWPDateTimeSelectDlg::GetTitle()
{
  return HostText(IDS_NQ_TITLE_DATE_TIME);
}

BOOL CWPDateTimeSelectDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  m_query = ActiveQueryObject();
  Serialise(true);
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  return TRUE;
}

// Each moment is given whole to both of its pickers, although ReadTime later takes just the date
// from one and the time of day from the other. CTime converts the UTC seconds to local time here.
void CWPDateTimeSelectDlg::ShowPeriod(std::int64_t start, std::int64_t end)
{
  SYSTEMTIME st{};
  CTime(start).GetAsSystemTime(st);
  SetPicker(m_hWnd, IDC_NQ_START_DATE, st);
  SetPicker(m_hWnd, IDC_NQ_START_TIME, st);
  CTime(end).GetAsSystemTime(st);
  SetPicker(m_hWnd, IDC_NQ_END_DATE, st);
  SetPicker(m_hWnd, IDC_NQ_END_TIME, st);
  SetDlgItemText(IDC_NQ_STATUS, L"");
}

void CWPDateTimeSelectDlg::ResetState()
{
  if (!m_hWnd) {
    m_flags |= kPageResetPending;
    return;
  }
  // Read once, so that start and end are exactly one day apart.
  const std::int64_t now = m_clock();
  ShowPeriod(now - kDay, now);
  CWizardPage::ResetState();
}

// The date picker also holds a time and the time picker also holds a date, and both extras are
// ignored: 3 May 12:00 and 1 June 08:30 give 3 May 08:30. CTime takes the joined value as local
// time and returns UTC seconds.
std::int64_t CWPDateTimeSelectDlg::ReadTime(int dateId, int timeId) const
{
  SYSTEMTIME date{}, time{};
  ::SendDlgItemMessageW(m_hWnd, dateId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
  ::SendDlgItemMessageW(m_hWnd, timeId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  date.wHour = time.wHour;
  date.wMinute = time.wMinute;
  date.wSecond = time.wSecond;
  date.wMilliseconds = 0;
  return CTime(date).GetTime();
}

bool CWPDateTimeSelectDlg::Serialise(bool load)
{
  if (!m_hWnd || !m_query)
    return false;
  QueryObject& query = *m_query;
  if (load) {
    const std::int64_t now = m_clock();
    // Zero means unset, for each end separately. An end of 1000000 with no start shows a start of
    // 913600. The defaults go only to the pickers and reach the object when the page is stored.
    const std::int64_t end = query.m_endTime ? query.m_endTime : now;
    const std::int64_t start = query.m_startTime ? query.m_startTime : end - kDay;
    ShowPeriod(start, end);
    return true;
  }
  query.m_startTime = ReadTime(IDC_NQ_START_DATE, IDC_NQ_START_TIME);
  query.m_endTime = ReadTime(IDC_NQ_END_DATE, IDC_NQ_END_TIME);
  return true;
}

LRESULT CWPDateTimeSelectDlg::OnWizardNext()
{
  const std::int64_t start = ReadTime(IDC_NQ_START_DATE, IDC_NQ_START_TIME);
  const std::int64_t end = ReadTime(IDC_NQ_END_DATE, IDC_NQ_END_TIME);
  // Equal times are refused as well, and the object is left unchanged then, because storing comes
  // after this check.
  if (end <= start) {
    SetDlgItemText(IDC_NQ_STATUS, HostText(IDS_NQ_PERIOD_ORDER));
    return -1;
  }
  SetDlgItemText(IDC_NQ_STATUS, L"");
  Serialise(false);
  return 0;
}

LRESULT CWPDateTimeSelectDlg::OnWizardBack()
{
  // Going back stores the pickers as they are, without the order check in OnWizardNext.
  Serialise(false);
  return 0;
}

} // namespace nimq_ext
