/*
 * Lets the user edit, add and delete excavator attachments in a map of copies keyed by name, which
 * the caller fills through SetAttachments and reads back through GetAttachments. Editing and
 * adding run an editor on a temporary machine file built from the machine and the current map, and
 * the map changes only when the editor returns IDOK. After each change FillList rebuilds the list
 * from the map, so list rows, map entries and the temporary record's attachments share one order.
 * OnEdit relies on that order.
 */
#include "rigvane/excavators/ExcavatorAttachmentsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/excavators/ExcavatorBucketWizard.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <string>

namespace excavatorattachmentsedit {

// Falls back to the built-in English text when the text lookup gives nothing, so no title, button
// or column is left blank.
CString TextOr(UINT id, const wchar_t* builtIn)
{
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

CString LengthText(double metres)
{
  wchar_t buffer[64] = {};
  // Without a units instance the zeroed buffer gives an empty text, and the cell stays blank.
  if (const CQuantityUnits* units = CQuantityUnits::Instance())
    units->FormatLength(metres, CExcavatorBucketsEditDlg::kDecimals, buffer, 64);
  return buffer;
}

// The text as UTF-16 code units: a character beyond the basic plane is its surrogate pair, which
// sorts before the basic plane's last block.
std::u16string Utf16(const CString& text)
{
  std::u16string units;
  for (const wchar_t* p = text.GetString(); *p; ++p) {
    const auto c = static_cast<char32_t>(*p);
    // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits give 0xD83D and its lower
    // ten give 0xDE00. Where wchar_t is 16 bits wide this branch is never taken, and existing
    // surrogates are copied as they are.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

} // namespace excavatorattachmentsedit

using namespace excavatorattachmentsedit;

bool CExcavatorBucketsEditDlg::NameLess::operator()(const CString& a, const CString& b) const
{
  // Comparing code units makes the order independent of locale and of the width of wchar_t. Case
  // matters: "Bucket" sorts before "bucket", and the two are different names.
  return Utf16(a) < Utf16(b);
}

BEGIN_MESSAGE_MAP(CExcavatorBucketsEditDlg, VU21GenericDlg)
ON_BN_CLICKED(CExcavatorBucketsEditDlg::kEdit, &CExcavatorBucketsEditDlg::OnEdit)
ON_BN_CLICKED(CExcavatorBucketsEditDlg::kNew, &CExcavatorBucketsEditDlg::OnNew)
ON_BN_CLICKED(CExcavatorBucketsEditDlg::kDelete, &CExcavatorBucketsEditDlg::OnDelete)
ON_BN_CLICKED(CExcavatorBucketsEditDlg::kOk, &CExcavatorBucketsEditDlg::OnOK)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBucketsEditDlg::CExcavatorBucketsEditDlg(CExcavator* machine, CWnd* parent, int)
    : VU21GenericDlg(IDD, parent), m_machine(machine), m_editor(BucketWizardEditor())
{
}

// OnDestroy normally has deleted the buttons already; this covers a dialog whose window was never
// destroyed through it.
CExcavatorBucketsEditDlg::~CExcavatorBucketsEditDlg()
{
  DeleteButtons();
}

CExcavatorBucketsEditDlg::AttachmentEditor CExcavatorBucketsEditDlg::BucketWizardEditor()
{
  return [](CXMLMachineFile& file, const CString& name, XMLExcavatorAttachment& attachment,
            CWnd* parent) -> INT_PTR {
    CBucketWizard wizard(file, name, parent);
    const INT_PTR result = wizard.DoModal();
    // The result is copied out while the wizard still exists, and only on IDOK, so cancelling
    // leaves the caller's attachment untouched.
    if (result == IDOK)
      attachment = wizard.m_attachment;
    return result;
  };
}

void CExcavatorBucketsEditDlg::SetAttachments(const std::vector<XMLExcavatorAttachment>& attachments,
                                              const CString& currentName)
{
  m_attachments.clear();
  // The name is the key, so of several attachments with the same name the last one remains.
  for (const XMLExcavatorAttachment& attachment : attachments)
    m_attachments[attachment.Name] = attachment;
  m_currentName = currentName;
}

void CExcavatorBucketsEditDlg::SetAttachments(const AttachmentMap& attachments, const CString& currentName)
{
  m_attachments = attachments;
  m_currentName = currentName;
}

// Replaces the contents of the output. The attachments come in the map's order, which need not be
// the order in which they were set.
void CExcavatorBucketsEditDlg::GetAttachments(std::vector<XMLExcavatorAttachment>& attachments) const
{
  attachments.clear();
  for (const auto& entry : m_attachments)
    attachments.push_back(entry.second);
}

void CExcavatorBucketsEditDlg::GetAttachments(AttachmentMap& attachments) const
{
  attachments = m_attachments;
}

// The indices must match the order in which OnInitDialog fills the array. After the dialog's
// window is destroyed the result is null.
VU21BitmapButton* CExcavatorBucketsEditDlg::Button(UINT id) const
{
  switch (id) {
  case kEdit:
    return m_buttons[0];
  case kNew:
    return m_buttons[1];
  case kDelete:
    return m_buttons[2];
  default:
    return nullptr;
  }
}

void CExcavatorBucketsEditDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
}

BOOL CExcavatorBucketsEditDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString title = TextOr(kTitleText, L"Excavator Attachments");
  SetTitle(kTitle, title);
  // Frees any earlier set before the pointers are overwritten, since this class owns the buttons.
  DeleteButtons();
  m_buttons = {gnss_page::TextButton(this, kEdit, TextOr(kEditText, L"Edit...")),
               gnss_page::TextButton(this, kNew, TextOr(kNewText, L"New...")),
               gnss_page::TextButton(this, kDelete, TextOr(kDeleteText, L"Delete"))};
  UpdateData(FALSE);
  CRect client;
  GetClientRect(&client);
  // Three columns of half the dialog's client width exceed it together: at 400 they take 200 each,
  // 600 in all, so the list may need to scroll sideways.
  const int half = client.Width() / 2;
  m_list.InsertColumn(0, TextOr(kNameColumn, L"Name"), LVCFMT_LEFT, half);
  m_list.InsertColumn(1, TextOr(kWidthColumn, L"Width"), LVCFMT_LEFT, half);
  m_list.InsertColumn(2, TextOr(kLengthColumn, L"Length"), LVCFMT_LEFT, half);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  FillList();
  SetOKCancelButtons(kOk, 0);
  UpdateData(FALSE);
  return TRUE;
}

void CExcavatorBucketsEditDlg::FillList()
{
  // There is nothing to fill until the control is attached to a window.
  if (!m_list.GetSafeHwnd())
    return;
  m_list.DeleteAllItems();
  // The first row is selected when the current name is not among the attachments, for example
  // after it was deleted.
  int chosen = 0;
  for (const auto& [name, attachment] : m_attachments) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), name);
    m_list.SetItemText(row, 1, LengthText(attachment.Width));
    m_list.SetItemText(row, 2, LengthText(attachment.Length));
    if (name == m_currentName)
      chosen = row;
  }
  // An empty list has no row to select or scroll to.
  if (m_list.GetItemCount() == 0)
    return;
  m_list.EnsureVisible(chosen, FALSE);
  m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(chosen);
  m_list.SetFocus();
}

// Gives -1 both without a window and without a selection, so callers need a single test for a
// negative row.
int CExcavatorBucketsEditDlg::SelectedRow() const
{
  return m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Gives the editor a complete machine to work on without touching the real one. A false result
// means the editor must not be started.
bool CExcavatorBucketsEditDlg::BuildTemporaryFile(CXMLMachineFile& file) const
{
  file.NewDocument();
  if (m_machine)
    m_machine->BuildXML(file);
  XMLExcavator excavator;
  file.ExtractRecord(excavator);
  excavator.CurrentBucket = m_currentName;
  // The machine's own attachments are replaced by the map's, so the editor sees changes made in
  // this dialog that the machine does not have yet.
  excavator.Attachments.clear();
  for (const auto& entry : m_attachments)
    excavator.Attachments.push_back(entry.second);
  if (!file.ModifyRecord(excavator, true)) {
    Poco::Logger::get("Rigvane.Excavator")
        .error("The attachments dialog could not write its temporary machine file");
    return false;
  }
  return true;
}

void CExcavatorBucketsEditDlg::OnEdit()
{
  const int row = SelectedRow();
  if (row < 0 || !m_editor)
    return;
  // Taken before the editor runs, because the map entry is still filed under this name if the user
  // renames the attachment.
  const CString oldName = m_list.GetItemText(row, 0);
  CXMLMachineFile file;
  if (!BuildTemporaryFile(file))
    return;
  XMLExcavatorAttachment attachment;
  if (m_editor(file, oldName, attachment, this) != IDOK)
    return;
  // The wizard leaves the attachment in the file's record at the row's place; its name there is
  // the one the attachment goes under.
  XMLExcavator excavator;
  file.ExtractRecord(excavator);
  const auto index = static_cast<std::size_t>(row);
  // The row serves as an index because the temporary record was filled in the same order as the
  // list. With A, B and C, renaming row 1 to D makes Attachments[1] read D; D is then stored and B
  // erased. A record with too few attachments falls back to the editor's own name.
  const CString newName =
      index < excavator.Attachments.size() ? excavator.Attachments[index].Name : attachment.Name;
  attachment.Name = newName; // the record goes under its own name
  m_attachments[newName] = attachment;
  // Without this test an attachment that kept its name would be erased right after being stored.
  if (newName != oldName)
    m_attachments.erase(oldName);
  FillList();
}

void CExcavatorBucketsEditDlg::OnNew()
{
  if (!m_editor)
    return;
  CXMLMachineFile file;
  if (!BuildTemporaryFile(file))
    return;
  XMLExcavatorAttachment attachment;
  // The empty name takes the place of an existing attachment's name, as there is none to start
  // from.
  if (m_editor(file, CString(), attachment, this) != IDOK)
    return;
  // An attachment already stored under this name is replaced.
  m_attachments[attachment.Name] = attachment;
  FillList();
}

void CExcavatorBucketsEditDlg::OnDelete()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  if (V21MessageBoxB(0, kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, this) == IDNO)
    return;
  // The first column holds the map key, so its text finds the entry to erase.
  m_attachments.erase(m_list.GetItemText(row, 0));
  FillList();
}

void CExcavatorBucketsEditDlg::DeleteButtons()
{
  // Clearing each pointer makes repeated calls harmless, which matters because OnInitDialog,
  // OnDestroy and the destructor all call this.
  for (VU21BitmapButton*& button : m_buttons) {
    delete button;
    button = nullptr;
  }
}

void CExcavatorBucketsEditDlg::OnDestroy()
{
  // The buttons go before the base class handles the destruction of the dialog's window.
  DeleteButtons();
  VU21GenericDlg::OnDestroy();
}
