/*
 * Moves the grading parameters between the query object and the page's controls. Each list item
 * carries the index of its surface in m_entries as item data, and selecting, sorting and saving go
 * through that index, never through the row. Exchange has to bind the controls first, then
 * Initialise makes the columns, and only then can Reset or Load fill them. Values pass through the
 * edits' m_value members, so each transfer is paired with an UpdateData in the matching direction.
 */
#include "nimqext_plugins/duskel/ConfigurePageControls.h"

#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "platform/mfc/Wnd.h"

namespace gra_rpt {

namespace {

// The width share of the "Type" column; "Name" takes the rest.
constexpr int kTypeColumnPercent = 30;

struct SortContext {
  const std::vector<SurfaceEntry>* entries;
  int column;
};

// The list view passes the two items' data, not their rows, so a and b index the entries directly.
// A result of 0 for equal texts leaves their relative order to the control.
int CALLBACK CompareEntries(LPARAM a, LPARAM b, LPARAM context)
{
  const auto* c = reinterpret_cast<const SortContext*>(context);
  const SurfaceEntry& x = (*c->entries)[static_cast<std::size_t>(a)];
  const SurfaceEntry& y = (*c->entries)[static_cast<std::size_t>(b)];
  return c->column == 0 ? x.type.CompareNoCase(y.type.GetString()) : x.name.CompareNoCase(y.name.GetString());
}

} // namespace

void ConfigurePageControls::Exchange(CDataExchange* pDX)
{
  DDX_Control(pDX, IDC_SURFACE_LIST, m_surfaces);
  DDX_VerticalDistanceControl(pDX, IDC_TOLERANCE, m_tolerance);
  DDX_VerticalDistanceControl(pDX, IDC_ELEVATION_OFFSET, m_offset);
  DDX_IntegerControl(pDX, IDC_PASS_COUNTS, m_passCounts);
  DDX_RealControl(pDX, IDC_IDLE_TRIGGER, m_idleSeconds);
  DDX_RealControl(pDX, IDC_SPEED_TRIGGER, m_speedTrigger);
  DDX_HorizontalDistanceControl(pDX, IDC_CELL_SIZE, m_cellSize);
}

void ConfigurePageControls::Initialise()
{
  m_tolerance.SetPositiveOnly(false);
  m_passCounts.SetPositiveOnly(false);
  m_idleSeconds.SetPositiveOnly(false);
  m_cellSize.SetPositiveOnly(false);
  m_surfaces.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  CRect client;
  m_surfaces.GetClientRect(&client);
  // Integer division rounds down and the name column takes the remainder, so the two fill the
  // width exactly: 333 pixels give 99 and 234.
  const int typeWidth = client.Width() * kTypeColumnPercent / 100;
  m_surfaces.InsertColumn(0, L"Type", LVCFMT_LEFT, typeWidth);
  m_surfaces.InsertColumn(1, L"Name", LVCFMT_LEFT, client.Width() - typeWidth);
}

void ConfigurePageControls::FillSurfaceList(const CQJ3File* project)
{
  // The old items go before m_entries is replaced, since their indices refer to the old entries.
  m_surfaces.DeleteAllItems();
  m_entries = SurfaceEntries(project);
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const int item = m_surfaces.InsertItem(static_cast<int>(i), m_entries[i].type.GetString());
    m_surfaces.SetItemText(item, 1, m_entries[i].name.GetString());
    // Ties the item to its entry for good; once a column sort has moved the rows, this is the only
    // link left between them.
    m_surfaces.SetItemData(item, static_cast<DWORD_PTR>(i));
  }
}

void ConfigurePageControls::ShowValues(CWnd& page, const DuskelQueryObject& object)
{
  const GradingParameters& p = object.Parameters();
  m_tolerance.m_value = p.onGradeTolerance;
  m_offset.m_value = p.elevationOffset;
  m_passCounts.m_value = p.passCounts;
  m_idleSeconds.m_value = IdleTriggerSeconds(p.idleTriggerMs);
  m_speedTrigger.m_value = p.speedRangeDivide;
  m_cellSize.m_value = p.cellSize;
  // The members set above reach the screen only with this call, which runs Exchange towards the
  // controls.
  page.UpdateData(FALSE);
}

void ConfigurePageControls::ShowFile(CWnd& page)
{
  page.SetDlgItemText(IDC_TARGET_FILE, m_fileName.GetString());
}

void ConfigurePageControls::Reset(CWnd& page, const DuskelQueryObject& object, const CQJ3File* project)
{
  // -1 stands for no format chosen; Load leaves it and the empty file name in place when the
  // object has no format either.
  m_formatIndex = -1;
  m_fileName.Empty();
  ShowFile(page);
  FillSurfaceList(project);
  ShowValues(page, object);
  page.CheckDlgButton(IDC_EXPORT_UTC, BST_UNCHECKED);
}

void ConfigurePageControls::Load(CWnd& page, const DuskelQueryObject& object, const CQJ3File* project)
{
  // Has to come first: it builds the m_entries that the surface is looked up in below, and clears
  // what an earlier object left behind.
  Reset(page, object, project);
  if (object.m_formatIndex != -1) {
    m_formatIndex = object.m_formatIndex;
    m_fileName = object.m_fileName;
    ShowFile(page);
  }
  // A negative index, for a surface name that the project does not list, skips the loop and leaves
  // nothing selected. The row is found by its item data, so the order of the list does not matter.
  const int entry = FindSurfaceEntry(m_entries, object.Parameters().surfaceName);
  for (int item = 0; entry >= 0 && item < m_surfaces.GetItemCount(); ++item)
    if (static_cast<int>(m_surfaces.GetItemData(item)) == entry) {
      m_surfaces.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_surfaces.EnsureVisible(item, FALSE);
      m_surfaces.SetFocus();
      break;
    }
  page.CheckDlgButton(IDC_EXPORT_UTC, object.m_exportUtc ? BST_CHECKED : BST_UNCHECKED);
}

int ConfigurePageControls::SelectedEntry() const
{
  // Starting from -1 searches from the first row. The result is the entry's index: with entry 4
  // sorted to row 0 and selected, it is 4.
  const int item = m_surfaces.GetNextItem(-1, LVNI_SELECTED);
  return item < 0 ? -1 : static_cast<int>(m_surfaces.GetItemData(item));
}

void ConfigurePageControls::Save(CWnd& page, DuskelQueryObject& object)
{
  // Without this the m_value members would still hold what was last read or shown, not what the
  // user has typed since.
  page.UpdateData(TRUE);
  object.m_formatIndex = m_formatIndex;
  object.m_fileName = m_fileName;
  object.m_exportUtc = page.IsDlgButtonChecked(IDC_EXPORT_UTC) == BST_CHECKED;
  GradingParameters& p = object.Parameters();
  const int entry = SelectedEntry();
  // With no selection the object's surface name is cleared, so an earlier choice does not survive
  // a save.
  p.surfaceName = entry >= 0 ? m_entries[static_cast<std::size_t>(entry)].name : CString();
  p.onGradeTolerance = m_tolerance.m_value;
  p.elevationOffset = m_offset.m_value;
  p.passCounts = m_passCounts.m_value;
  // The edit works in seconds, the object in milliseconds; ShowValues converts the other way.
  p.idleTriggerMs = IdleTriggerMilliseconds(m_idleSeconds.m_value);
  p.speedRangeDivide = static_cast<float>(m_speedTrigger.m_value);
  p.cellSize = static_cast<float>(m_cellSize.m_value);
}

ExecuteInputs ConfigurePageControls::Inputs(CWnd& page)
{
  page.UpdateData(TRUE);
  ExecuteInputs inputs;
  inputs.fileName = m_fileName;
  inputs.surfaceSelected = SelectedEntry() >= 0;
  inputs.passCounts = m_passCounts.m_value;
  inputs.tolerance = m_tolerance.m_value;
  inputs.idleSeconds = m_idleSeconds.m_value;
  inputs.speedTrigger = m_speedTrigger.m_value;
  inputs.cellSize = m_cellSize.m_value;
  return inputs;
}

void ConfigurePageControls::SortByColumn(int column)
{
  // SortItems makes all its comparisons before it returns, so a context on the stack lives long
  // enough.
  SortContext context{&m_entries, column};
  // Items carry their entry's index, and the selection follows its item through the sort.
  m_surfaces.SortItems(&CompareEntries, reinterpret_cast<DWORD_PTR>(&context));
}

} // namespace gra_rpt
