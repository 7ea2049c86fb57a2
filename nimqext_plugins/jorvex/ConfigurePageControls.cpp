/*
 * Moves the report's settings between the page's controls, this class's members and the query
 * object. The idle edit goes through the window's data exchange, so UpdateData must run after
 * m_value is set and before it is read; the check boxes are read and written directly. Seconds
 * exist only on the page side, and the conversion happens in Reset and Save.
 */
#include "nimqext_plugins/jorvex/ConfigurePageControls.h"

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/FormatChoice.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"
#include "platform/mfc/Wnd.h"

#include <cmath>
#include <limits>

namespace mst_rpt {

namespace {

void Check(CWnd& page, int id, bool checked)
{
  page.CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Checked(CWnd& page, int id)
{
  return page.IsDlgButtonChecked(id) == BST_CHECKED;
}

} // namespace

bool FormatTakesHeadings(const CString& extensions)
{
  // One matching entry decides for the whole list; a list without entries takes headings.
  for (const CString& extension : ExtensionEntries(extensions))
    if (extension.CompareNoCase(L"xml") == 0)
      return false;
  return true;
}

double IdleTriggerSeconds(std::uint32_t milliseconds)
{
  return static_cast<double>(milliseconds) / 1000.0;
}

std::uint32_t IdleTriggerMilliseconds(double seconds)
{
  // 2.5 seconds becomes 2500, while 0.0009 seconds is 0.9 ms and truncates to 0.
  const double ms = std::trunc(seconds * 1000.0);
  // NaN needs its own test, since it compares false with everything and would otherwise reach the
  // integer cast.
  if (std::isnan(ms) || ms <= 0.0)
    return 0;
  constexpr double kLargest = std::numeric_limits<std::uint32_t>::max();
  // Casting a double beyond the target's range is undefined, hence the cap first: 5,000,000
  // seconds would be 5,000,000,000 ms and gives 4,294,967,295.
  return ms >= kLargest ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(ms);
}

void ConfigurePageControls::Exchange(CDataExchange* pDX)
{
  DDX_RealControl(pDX, IDC_IDLE_TRIGGER, m_idleSeconds);
}

void ConfigurePageControls::Initialise()
{
  m_idleSeconds.SetPositiveOnly(false);
}

void ConfigurePageControls::ShowFile(CWnd& page)
{
  page.SetDlgItemText(IDC_TARGET_FILE, m_fileName.GetString());
}

void ConfigurePageControls::Reset(CWnd& page, const JorvexQueryObject& object)
{
  m_formatIndex = -1;
  m_fileName.Empty();
  ShowFile(page);
  m_idleSeconds.m_value = IdleTriggerSeconds(object.m_idleTriggerMs);
  page.UpdateData(FALSE);
  Check(page, IDC_EXPORT_HEADINGS, false);
  Check(page, IDC_EXPORT_UTC, false);
}

void ConfigurePageControls::Load(CWnd& page, const JorvexQueryObject& object)
{
  // Starting from a reset keeps an earlier file from staying on show when the object has no
  // format.
  Reset(page, object);
  if (object.m_formatIndex != -1) {
    m_formatIndex = object.m_formatIndex;
    m_fileName = object.m_fileName;
    ShowFile(page);
  }
  Check(page, IDC_EXPORT_HEADINGS, object.m_exportHeadings);
  Check(page, IDC_EXPORT_UTC, object.m_exportUtc);
  // The range tests come first so that an index of -1 or one past the list never reaches the
  // subscript; the box is then enabled.
  const bool offered =
      m_formatIndex < 0 || static_cast<std::size_t>(m_formatIndex) >= object.m_formats.size() ||
      FormatTakesHeadings(object.m_formats[static_cast<std::size_t>(m_formatIndex)]->Extensions());
  if (CWnd* headings = page.GetDlgItem(IDC_EXPORT_HEADINGS))
    headings->EnableWindow(offered);
}

void ConfigurePageControls::Save(CWnd& page, JorvexQueryObject& object)
{
  page.UpdateData(TRUE);
  object.m_formatIndex = m_formatIndex;
  object.m_fileName = m_fileName;
  object.m_exportHeadings = Checked(page, IDC_EXPORT_HEADINGS);
  object.m_exportUtc = Checked(page, IDC_EXPORT_UTC);
  object.m_idleTriggerMs = IdleTriggerMilliseconds(m_idleSeconds.m_value);
}

bool ConfigurePageControls::ExecuteEnabled(CWnd& page)
{
  page.UpdateData(TRUE);
  // Zero is accepted and -1 is not; a NaN also fails the comparison.
  return !m_fileName.IsEmpty() && m_idleSeconds.m_value >= 0.0;
}

} // namespace mst_rpt
