// Built once the host's page classes are (see CMakeLists.txt).
#include "nimqext_plugins/duskel/ConfigureExecuteDlg.h"

#if DUSKEL_WIZARD_PAGES

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/TargetFilePage.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"

namespace gra_rpt {

namespace {

// The width share of the "Type" column; "Name" takes the rest.
constexpr int kTypeColumnPercent = 30;

struct SortContext {
  const std::vector<SurfaceEntry>* entries;
  int column;
};

int CALLBACK CompareEntries(LPARAM a, LPARAM b, LPARAM context)
{
  const auto* c = reinterpret_cast<const SortContext*>(context);
  const SurfaceEntry& x = (*c->entries)[static_cast<std::size_t>(a)];
  const SurfaceEntry& y = (*c->entries)[static_cast<std::size_t>(b)];
  return c->column == 0 ? x.type.CompareNoCase(y.type.GetString()) : x.name.CompareNoCase(y.name.GetString());
}

} // namespace

BEGIN_MESSAGE_MAP(CWPConfigureExecuteDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_BROWSE, &CWPConfigureExecuteDlg::OnBrowse)
ON_EN_CHANGE(IDC_TOLERANCE, &CWPConfigureExecuteDlg::OnValueChanged)
ON_EN_CHANGE(IDC_PASS_COUNTS, &CWPConfigureExecuteDlg::OnValueChanged)
ON_EN_CHANGE(IDC_IDLE_TRIGGER, &CWPConfigureExecuteDlg::OnValueChanged)
ON_EN_CHANGE(IDC_SPEED_TRIGGER, &CWPConfigureExecuteDlg::OnValueChanged)
ON_EN_CHANGE(IDC_CELL_SIZE, &CWPConfigureExecuteDlg::OnValueChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SURFACE_LIST, &CWPConfigureExecuteDlg::OnSurfaceChanged)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_SURFACE_LIST, &CWPConfigureExecuteDlg::OnColumnClick)
END_MESSAGE_MAP()

CWPConfigureExecuteDlg::CWPConfigureExecuteDlg()
    : nimq_ext::CWizardPage(IDD_CONFIGURE_EXECUTE, PluginResources())
{
  m_flags |= nimq_ext::kPagePluginOwn;
}

CWPConfigureExecuteDlg::~CWPConfigureExecuteDlg() = default;

CString CWPConfigureExecuteDlg::GetTitle()
{
  return LoadPluginString(IDS_CONFIGURE_TITLE);
}

DuskelQueryObject* CWPConfigureExecuteDlg::Object() const
{
  nimq_ext::Query* query = nimq_ext::QueryController::Get().GetActiveQuery();
  return query ? dynamic_cast<DuskelQueryObject*>(query->GetQueryObject()) : nullptr;
}

void CWPConfigureExecuteDlg::DoDataExchange(CDataExchange* pDX)
{
  nimq_ext::CWizardPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SURFACE_LIST, m_surfaces);
  DDX_VerticalDistanceControl(pDX, IDC_TOLERANCE, m_tolerance);
  DDX_VerticalDistanceControl(pDX, IDC_ELEVATION_OFFSET, m_offset);
  DDX_IntegerControl(pDX, IDC_PASS_COUNTS, m_passCounts);
  DDX_RealControl(pDX, IDC_IDLE_TRIGGER, m_idleSeconds);
  DDX_RealControl(pDX, IDC_SPEED_TRIGGER, m_speedTrigger);
  DDX_HorizontalDistanceControl(pDX, IDC_CELL_SIZE, m_cellSize);
}

BOOL CWPConfigureExecuteDlg::OnInitDialog()
{
  nimq_ext::CWizardPage::OnInitDialog();
  m_tolerance.SetPositiveOnly(false);
  m_passCounts.SetPositiveOnly(false);
  m_idleSeconds.SetPositiveOnly(false);
  m_cellSize.SetPositiveOnly(false);
  m_surfaces.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  CRect client;
  m_surfaces.GetClientRect(&client);
  const int typeWidth = client.Width() * kTypeColumnPercent / 100;
  m_surfaces.InsertColumn(0, L"Type", LVCFMT_LEFT, typeWidth);
  m_surfaces.InsertColumn(1, L"Name", LVCFMT_LEFT, client.Width() - typeWidth);
  if (m_flags & nimq_ext::kPageResetPending) {
    m_flags &= ~static_cast<DWORD>(nimq_ext::kPageResetPending);
    ResetState();
  }
  if (m_flags & nimq_ext::kPageLoadPending) {
    m_flags &= ~static_cast<DWORD>(nimq_ext::kPageLoadPending);
    Serialise(true);
  }
  return TRUE;
}

void CWPConfigureExecuteDlg::FillSurfaceList()
{
  m_surfaces.DeleteAllItems();
  m_entries = SurfaceEntries(nimq_ext::QueryController::Get().GetProject());
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const int item = m_surfaces.InsertItem(static_cast<int>(i), m_entries[i].type.GetString());
    m_surfaces.SetItemText(item, 1, m_entries[i].name.GetString());
    m_surfaces.SetItemData(item, static_cast<DWORD_PTR>(i));
  }
}

void CWPConfigureExecuteDlg::ShowValues(const DuskelQueryObject& object)
{
  const GradingParameters& p = object.Parameters();
  m_tolerance.m_value = p.onGradeTolerance;
  m_offset.m_value = p.elevationOffset;
  m_passCounts.m_value = p.passCounts;
  m_idleSeconds.m_value = IdleTriggerSeconds(p.idleTriggerMs);
  m_speedTrigger.m_value = p.speedRangeDivide;
  m_cellSize.m_value = p.cellSize;
  UpdateData(FALSE);
}

void CWPConfigureExecuteDlg::ResetState()
{
  if (!m_hWnd) {
    m_flags |= nimq_ext::kPageResetPending;
    return;
  }
  m_formatIndex = -1;
  m_fileName.Empty();
  SetDlgItemText(IDC_TARGET_FILE, L"");
  FillSurfaceList();
  if (const DuskelQueryObject* object = Object())
    ShowValues(*object);
  CheckDlgButton(IDC_EXPORT_UTC, BST_UNCHECKED);
}

int CWPConfigureExecuteDlg::SelectedEntry() const
{
  const int item = m_surfaces.GetNextItem(-1, LVNI_SELECTED);
  return item < 0 ? -1 : static_cast<int>(m_surfaces.GetItemData(item));
}

bool CWPConfigureExecuteDlg::Serialise(bool load)
{
  DuskelQueryObject* object = Object();
  if (!object)
    return false;
  if (!m_hWnd) {
    if (load)
      m_flags |= nimq_ext::kPageLoadPending;
    return true;
  }
  if (load) {
    ResetState();
    if (object->m_formatIndex != -1) {
      m_formatIndex = object->m_formatIndex;
      m_fileName = object->m_fileName;
      SetDlgItemText(IDC_TARGET_FILE, m_fileName.GetString());
    }
    const int entry = FindSurfaceEntry(m_entries, object->Parameters().surfaceName);
    for (int item = 0; entry >= 0 && item < m_surfaces.GetItemCount(); ++item)
      if (static_cast<int>(m_surfaces.GetItemData(item)) == entry) {
        m_surfaces.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_surfaces.EnsureVisible(item, FALSE);
        break;
      }
    CheckDlgButton(IDC_EXPORT_UTC, object->m_exportUtc ? BST_CHECKED : BST_UNCHECKED);
    ShowValues(*object);
    return true;
  }
  UpdateData(TRUE);
  object->m_formatIndex = m_formatIndex;
  object->m_fileName = m_fileName;
  object->m_exportUtc = IsDlgButtonChecked(IDC_EXPORT_UTC) == BST_CHECKED;
  GradingParameters& p = object->Parameters();
  const int entry = SelectedEntry();
  p.surfaceName = entry >= 0 ? m_entries[static_cast<std::size_t>(entry)].name : CString();
  p.onGradeTolerance = m_tolerance.m_value;
  p.elevationOffset = m_offset.m_value;
  p.passCounts = m_passCounts.m_value;
  p.idleTriggerMs = IdleTriggerMilliseconds(m_idleSeconds.m_value);
  p.speedRangeDivide = static_cast<float>(m_speedTrigger.m_value);
  p.cellSize = static_cast<float>(m_cellSize.m_value);
  return true;
}

BOOL CWPConfigureExecuteDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  UpdateExecuteButtons();
  return shown;
}

void CWPConfigureExecuteDlg::UpdateExecuteButtons()
{
  nimq_ext::CWizardDialog* wizard = GetWizardDialog();
  if (!wizard || !m_hWnd)
    return;
  UpdateData(TRUE);
  ExecuteInputs inputs;
  inputs.fileName = m_fileName;
  inputs.surfaceSelected = SelectedEntry() >= 0;
  inputs.passCounts = m_passCounts.m_value;
  inputs.tolerance = m_tolerance.m_value;
  inputs.idleSeconds = m_idleSeconds.m_value;
  inputs.speedTrigger = m_speedTrigger.m_value;
  inputs.cellSize = m_cellSize.m_value;
  const bool enabled = ExecuteButtonsEnabled(inputs);
  wizard->SetExecuteButtons(enabled);
  wizard->EnableSaveQuery(enabled);
}

void CWPConfigureExecuteDlg::OnBrowse()
{
  DuskelQueryObject* object = Object();
  if (!object)
    return;
  UpdateData(TRUE);
  if (BrowseForTargetFile(GetWizardDialog(), object->m_formats, m_formatIndex, m_fileName,
                          IDS_UNSUPPORTED_EXTENSION)) {
    SetDlgItemText(IDC_TARGET_FILE, m_fileName.GetString());
    UpdateExecuteButtons();
  }
}

void CWPConfigureExecuteDlg::OnValueChanged()
{
  UpdateExecuteButtons();
}

void CWPConfigureExecuteDlg::OnSurfaceChanged(NMHDR*, LRESULT* result)
{
  UpdateExecuteButtons();
  *result = 0;
}

void CWPConfigureExecuteDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  const auto* click = reinterpret_cast<const NMLISTVIEW*>(header);
  m_sortColumn = click->iSubItem;
  SortContext context{&m_entries, m_sortColumn};
  // Items carry their entry's index, and the selection follows its item through the sort.
  m_surfaces.SortItems(&CompareEntries, reinterpret_cast<DWORD_PTR>(&context));
  *result = 0;
}

} // namespace gra_rpt

#endif
