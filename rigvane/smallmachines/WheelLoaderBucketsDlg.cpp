/*
 * Lists the wheel loader's buckets and lets the user edit, add, delete and choose one. No copy of
 * the record is kept between actions: each handler reads it afresh from the machine file, changes
 * it and writes it back. Rows are appended in the order of the record's buckets, and both editing
 * and Next use the row number as an index into them. The bucket wizard is reached through
 * m_editor, and its bucket is stored only when the result is IDOK.
 */
#include "rigvane/smallmachines/WheelLoaderBucketsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/smallmachines/WLBucketWizard.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <utility>

namespace wheelloader_buckets {
namespace {

CString TextOr(UINT id, const wchar_t* builtIn)
{
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

CString LengthText(double metres)
{
  // The zeroed buffer gives an empty text if the formatter writes nothing. The return builds a
  // CString from it before the buffer goes out of scope.
  wchar_t buffer[64] = {};
  CQuantityUnits::Instance()->FormatLength(metres, CWheelLoaderBucketsDlg::kDecimals, buffer, 64);
  return buffer;
}

} // namespace
} // namespace wheelloader_buckets

using namespace wheelloader_buckets;

IMPLEMENT_DYNCREATE(CWheelLoaderBucketsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CWheelLoaderBucketsDlg, CRigvanePage)
ON_BN_CLICKED(CWheelLoaderBucketsDlg::kEdit, &CWheelLoaderBucketsDlg::OnButtonEdit)
ON_BN_CLICKED(CWheelLoaderBucketsDlg::kNew, &CWheelLoaderBucketsDlg::OnButtonNew)
ON_BN_CLICKED(CWheelLoaderBucketsDlg::kDelete, &CWheelLoaderBucketsDlg::OnButtonDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWheelLoaderBucketsDlg::CWheelLoaderBucketsDlg() : CRigvanePage(IDD), m_editor(BucketWizardEditor()) {}

// The returned function captures the page, so it must not outlive it. It reads m_xml when called,
// not when made, so a machine file set after construction is the one used.
CWheelLoaderBucketsDlg::BucketEditor CWheelLoaderBucketsDlg::BucketWizardEditor()
{
  return [](const CString& name, const CString& newName, XMLWheelLoaderBucket& bucket, CWnd*) -> INT_PTR {
    if (!m_xml)
      return IDCANCEL;
    CWLBucketWizard wizard(m_xml, name);
    // Edit passes an empty name and so keeps the bucket's own, while New passes "Bucket".
    if (!newName.IsEmpty())
      wizard.m_bucket.Name = newName;
    const INT_PTR result = wizard.RunWizard();
    if (result == IDOK)
      bucket = wizard.m_bucket;
    return result;
  };
}

CWheelLoaderBucketsDlg::~CWheelLoaderBucketsDlg()
{
  DeleteButtons();
}

void CWheelLoaderBucketsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
}

BOOL CWheelLoaderBucketsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetSheetTitle(*this, kTitle);
  // The array holds raw pointers, so buttons from an earlier initialisation must be freed before
  // the assignment overwrites them.
  DeleteButtons();
  m_buttons = {gnss_page::TextButton(this, kEdit, TextOr(13209, L"Edit...")),
               gnss_page::TextButton(this, kNew, TextOr(13214, L"New...")),
               gnss_page::TextButton(this, kDelete, TextOr(13205, L"Delete"))};
  CRect client;
  m_list.GetClientRect(&client);
  // A client width of 400 gives columns of 200, 100 and 100. Integer division can leave a few
  // pixels over: 403 gives 201, 100 and 100.
  const int w = client.Width();
  m_list.InsertColumn(0, L"Name", LVCFMT_LEFT, w / 2);
  m_list.InsertColumn(1, L"Width", LVCFMT_LEFT, w / 4);
  m_list.InsertColumn(2, L"Length", LVCFMT_LEFT, w / 4);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CWheelLoaderBucketsDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  // Refilling at each activation shows changes made to the record while another page was in front.
  FillBucketList();
  return CRigvanePage::OnSetActive();
}

// The callers that change the record stop on false, so a default record never overwrites the
// stored one.
bool CWheelLoaderBucketsDlg::ReadLoader(XMLWheelLoader& loader) const
{
  return m_xml && m_xml->ExtractRecord(loader);
}

void CWheelLoaderBucketsDlg::WriteLoader(const XMLWheelLoader& loader)
{
  // Never creates the record: a file without one keeps none.
  if (m_xml && !m_xml->ModifyRecord(loader, false))
    Poco::Logger::get("Rigvane.WheelLoader").warning("The bucket list found no wheel loader record to write");
}

void CWheelLoaderBucketsDlg::FillBucketList()
{
  if (!m_list.GetSafeHwnd())
    return;
  // Clearing comes before the read, so a failed read leaves an empty list instead of stale rows.
  m_list.DeleteAllItems();
  XMLWheelLoader loader;
  if (!ReadLoader(loader))
    return;
  int chosen = -1;
  for (const XMLWheelLoaderBucket& bucket : loader.Buckets) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), bucket.Name);
    m_list.SetItemText(row, 1, LengthText(bucket.Width));
    m_list.SetItemText(row, 2, LengthText(bucket.Length));
    // The last bucket of the current name is the one shown chosen.
    if (bucket.Name == loader.CurrentBucket)
      chosen = row;
  }
  if (m_list.GetItemCount() == 0)
    return;
  // With no bucket of the current name the first row is selected. This changes only the list; the
  // record takes that name when Next is pressed.
  if (chosen < 0)
    chosen = 0;
  m_list.EnsureVisible(chosen, FALSE);
  m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(chosen);
  m_list.SetFocus();
}

int CWheelLoaderBucketsDlg::SelectedRow() const
{
  return m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// An index inside the list replaces that bucket and any other appends. With three buckets, index 1
// replaces the second, while the largest size_t value, which New passes, adds a fourth. The stored
// bucket becomes the current one, so a renamed bucket stays selected after the refill.
void CWheelLoaderBucketsDlg::StoreEdited(std::size_t index, const XMLWheelLoaderBucket& bucket)
{
  XMLWheelLoader loader;
  if (!ReadLoader(loader))
    return;
  if (index < loader.Buckets.size())
    loader.Buckets[index] = bucket;
  else
    loader.Buckets.push_back(bucket);
  loader.CurrentBucket = bucket.Name;
  WriteLoader(loader);
  FillBucketList();
}

void CWheelLoaderBucketsDlg::OnButtonEdit()
{
  const int row = SelectedRow();
  if (!m_editor || row < 0)
    return;
  XMLWheelLoaderBucket bucket;
  if (m_editor(m_list.GetItemText(row, 0), CString(), bucket, this) == IDOK)
    StoreEdited(static_cast<std::size_t>(row), bucket);
}

void CWheelLoaderBucketsDlg::OnButtonNew()
{
  if (!m_editor)
    return;
  // The new bucket starts as a copy of the selected one, named "Bucket".
  const int row = SelectedRow();
  // Without a selection the editor gets an empty source name.
  const CString from = row >= 0 ? m_list.GetItemText(row, 0) : CString();
  XMLWheelLoaderBucket bucket;
  if (m_editor(from, L"Bucket", bucket, this) == IDOK)
    StoreEdited(static_cast<std::size_t>(-1), bucket);
}

void CWheelLoaderBucketsDlg::OnButtonDelete()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  if (V21MessageBoxB(kCaption, kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, this) == IDNO)
    return;
  const CString name = m_list.GetItemText(row, 0);
  XMLWheelLoader loader;
  if (!ReadLoader(loader))
    return;
  auto& buckets = loader.Buckets;
  const auto found = std::find_if(buckets.begin(), buckets.end(),
                                  [&](const XMLWheelLoaderBucket& b) { return b.Name == name; });
  if (found != buckets.end())
    buckets.erase(found);
  // CurrentBucket is left as it was. If the deleted bucket was the current one, the refill finds
  // no match and selects the first remaining row.
  WriteLoader(loader);
  FillBucketList();
}

LRESULT CWheelLoaderBucketsDlg::OnWizardNext()
{
  const int row = SelectedRow();
  XMLWheelLoader loader;
  // The record is read again here, so the row is checked against its present bucket count before
  // it serves as an index. If a check fails, nothing is stored and the wizard still moves on.
  if (row >= 0 && ReadLoader(loader) && static_cast<std::size_t>(row) < loader.Buckets.size()) {
    loader.CurrentBucket = loader.Buckets[static_cast<std::size_t>(row)].Name;
    WriteLoader(loader);
  }
  return CRigvanePage::OnWizardNext();
}

// Going back does not store the selected row as the current bucket, but edits, additions and
// deletions are already in the record.
LRESULT CWheelLoaderBucketsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

void CWheelLoaderBucketsDlg::DeleteButtons()
{
  // The loop variable is a reference to the pointer, so the null lands in the array itself. That
  // makes repeated calls harmless, as when the destructor runs after OnDestroy.
  for (VU21BitmapButton*& button : m_buttons) {
    delete button;
    button = nullptr;
  }
}

void CWheelLoaderBucketsDlg::OnDestroy()
{
  DeleteButtons();
  CRigvanePage::OnDestroy();
}
