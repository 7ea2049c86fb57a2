/*
 * Keeps the export settings while the page is open and carries them between its controls and the
 * query object. Load and Reset fill the controls, Save writes them back; in between, the file and
 * format live in members and the ticks in the list itself. A row's number doubles as the field's
 * number in the object's field list, so ticks and saved selections match by position. The tick
 * count is cached for ExecuteEnabled: code that ticks many rows raises m_changingAll first and
 * sets the count itself afterwards.
 */
#include "nimqext_plugins/holtrem/ExportSettingsControls.h"

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/FormatChoice.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"
#include "platform/mfc/Wnd.h"

#include <algorithm>

namespace gen_exp {

namespace {

// The state images of the list's check boxes.
constexpr UINT kUnticked = INDEXTOSTATEIMAGEMASK(1);
// The state image index sits in bits 12 to 15 of an item's state, so 1 becomes 0x1000 and 2
// becomes 0x2000.
constexpr UINT kTicked = INDEXTOSTATEIMAGEMASK(2);

// Headings are a choice for the delimited formats; an XML file always names its fields.
bool HeadingsOptional(const ExportFormat* format)
{
  if (!format)
    return true;
  for (const CString& extension : ExtensionEntries(format->Extensions()))
    if (extension.CompareNoCase(L"xml") == 0)
      return false;
  return true;
}

void EnableItem(CWnd& page, int id, bool enabled)
{
  if (CWnd* control = page.GetDlgItem(id))
    control->EnableWindow(enabled ? TRUE : FALSE);
}

} // namespace

void ExportSettingsControls::Exchange(CDataExchange* pDX)
{
  DDX_Control(pDX, IDC_FIELD_LIST, m_fields);
}

void ExportSettingsControls::Initialise()
{
  // The existing extended styles are read first so that adding the check boxes keeps them.
  m_fields.SetExtendedStyle(m_fields.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  CRect client;
  m_fields.GetClientRect(&client);
  m_fields.InsertColumn(0, L"", LVCFMT_LEFT, client.Width());
}

bool ExportSettingsControls::Ticked(int item) const
{
  return (m_fields.GetItemState(item, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == kTicked;
}

void ExportSettingsControls::SetTicked(int item, bool ticked)
{
  m_fields.SetItemState(item, ticked ? kTicked : kUnticked, LVIS_STATEIMAGEMASK);
}

int ExportSettingsControls::CountTicked() const
{
  int count = 0;
  for (int item = 0; item < m_fields.GetItemCount(); ++item)
    count += Ticked(item) ? 1 : 0;
  return count;
}

void ExportSettingsControls::ShowFile(CWnd& page, const HoltremQueryObject& object)
{
  page.SetDlgItemText(IDC_TARGET_FILE, m_fileName.GetString());
  // An index of -1 or one past the formats gives null, which blanks the description and leaves the
  // headings box enabled.
  const ExportFormat* format =
      m_formatIndex >= 0 && static_cast<std::size_t>(m_formatIndex) < object.m_formats.size()
          ? object.m_formats[static_cast<std::size_t>(m_formatIndex)]
          : nullptr;
  page.SetDlgItemText(IDC_FORMAT_DESCRIPTION, format ? format->Description().GetString() : L"");
  EnableItem(page, IDC_EXPORT_HEADINGS, HeadingsOptional(format));
}

void ExportSettingsControls::Reset(CWnd& page, HoltremQueryObject& object)
{
  m_formatIndex = -1;
  m_fileName.Empty();
  ShowFile(page, object);
  // Changing a row's state image sends an item-changed notification; without the flag, each row
  // ticked here would make ItemChanged walk the whole list again.
  m_changingAll = true;
  m_fields.DeleteAllItems();
  object.Fields().Rebuild();
  for (std::size_t i = 0; i < object.Fields().Count(); ++i) {
    const int item =
        m_fields.InsertItem(static_cast<int>(i), object.Fields().GetName(static_cast<int>(i)).GetString());
    SetTicked(item, false);
  }
  m_changingAll = false;
  m_tickedCount = 0;
  page.CheckDlgButton(IDC_EXPORT_HEADINGS, BST_UNCHECKED);
  page.CheckDlgButton(IDC_EXPORT_UTC, BST_UNCHECKED);
}

void ExportSettingsControls::Load(CWnd& page, HoltremQueryObject& object)
{
  Reset(page, object);
  if (object.m_formatIndex != -1) {
    m_formatIndex = object.m_formatIndex;
    m_fileName = object.m_fileName;
    ShowFile(page, object);
    page.CheckDlgButton(IDC_EXPORT_HEADINGS, object.m_exportHeadings ? BST_CHECKED : BST_UNCHECKED);
    page.CheckDlgButton(IDC_EXPORT_UTC, object.m_exportUtc ? BST_CHECKED : BST_UNCHECKED);
  }
  const std::vector<int>& selected = object.m_selectedFields;
  m_changingAll = true;
  // A selected number that no row has ticks nothing: with 10 rows, a selection of 3 and 50 ticks
  // row 3, and the next Save drops the 50.
  for (int item = 0; item < m_fields.GetItemCount(); ++item)
    SetTicked(item, std::find(selected.begin(), selected.end(), item) != selected.end());
  m_changingAll = false;
  // Counted from the rows, since the size of the selection would also include duplicates and
  // numbers without a row.
  m_tickedCount = CountTicked();
}

void ExportSettingsControls::Save(CWnd& page, HoltremQueryObject& object) const
{
  object.m_fileName = m_fileName;
  object.m_formatIndex = m_formatIndex;
  object.m_exportHeadings = page.IsDlgButtonChecked(IDC_EXPORT_HEADINGS) == BST_CHECKED;
  object.m_exportUtc = page.IsDlgButtonChecked(IDC_EXPORT_UTC) == BST_CHECKED;
  // The selection is rebuilt in row order, so one loaded as 7, 2 is stored as 2, 7.
  object.m_selectedFields.clear();
  for (int item = 0; item < m_fields.GetItemCount(); ++item)
    if (Ticked(item))
      object.m_selectedFields.push_back(item);
}

void ExportSettingsControls::SetAllTicked(bool ticked)
{
  m_changingAll = true;
  for (int item = 0; item < m_fields.GetItemCount(); ++item)
    SetTicked(item, ticked);
  m_changingAll = false;
  m_tickedCount = ticked ? m_fields.GetItemCount() : 0;
}

void ExportSettingsControls::ItemChanged()
{
  // Notifications also arrive for focus and highlight changes, so the ticks are counted afresh
  // instead of adding or subtracting one.
  if (!m_changingAll)
    m_tickedCount = CountTicked();
}

bool ExportSettingsControls::Browse(CWnd& page, CWnd* wizard, HoltremQueryObject& object)
{
  if (!BrowseForTargetFile(wizard, object.m_formats, m_formatIndex, m_fileName, IDS_UNSUPPORTED_EXTENSION,
                           m_chooseFile))
    return false;
  // Only the controls show the new target at this point; the query object receives it with the
  // next Save.
  ShowFile(page, object);
  return true;
}

} // namespace gen_exp
