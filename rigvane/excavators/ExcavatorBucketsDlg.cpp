/*
 * Drives the attachment list of a setup page with the machine file as the only store: a handler
 * that changes data reads the whole excavator record, alters it and writes it back. Rows are
 * appended in record order, so a row number doubles as an index into Attachments, which Edit and
 * Next depend on. The list is rebuilt from the record on activation and after New, Edit or Delete.
 * The three button objects belong to the page and are freed with the window or, failing that, in
 * the destructor.
 */
#include "rigvane/excavators/ExcavatorBucketsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/excavators/ExcavatorBucketWizard.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <utility>

namespace {

// Falls back to the built-in English text when the string resource yields nothing, so a button or
// column never ends up without a caption.
CString TextOr(UINT id, const wchar_t* builtIn)
{
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

CString LengthText(double metres)
{
  // The buffer is local, but the return converts it to a CString, so the caller receives its own
  // copy.
  wchar_t buffer[64] = {};
  CQuantityUnits::Instance()->FormatLength(metres, CExcavatorBucketsDlg::kDecimals, buffer, 64);
  return buffer;
}

} // namespace

BEGIN_MESSAGE_MAP(CExcavatorBucketsDlg, CRigvanePage)
ON_BN_CLICKED(CExcavatorBucketsDlg::kEdit, &CExcavatorBucketsDlg::OnButtonEdit)
ON_BN_CLICKED(CExcavatorBucketsDlg::kNew, &CExcavatorBucketsDlg::OnButtonNew)
ON_BN_CLICKED(CExcavatorBucketsDlg::kDelete, &CExcavatorBucketsDlg::OnButtonDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBucketsDlg::CExcavatorBucketsDlg() : CExcavatorBucketsDlg(IDD) {}

CExcavatorBucketsDlg::CExcavatorBucketsDlg(UINT templateId)
    : CRigvanePage(templateId), m_editor(BucketWizardEditor())
{
}

int CExcavatorBucketsDlg::AddRow(const CString& name, double width, double length)
{
  // Inserting at the current count appends: with two rows present the new one goes in at index 2,
  // matching its place in the record.
  const int row = m_list.InsertItem(m_list.GetItemCount(), name);
  m_list.SetItemText(row, 1, LengthText(width));
  m_list.SetItemText(row, 2, LengthText(length));
  return row;
}

CExcavatorBucketsDlg::AttachmentEditor CExcavatorBucketsDlg::BucketWizardEditor()
{
  // The lambda captures nothing and looks at m_xml when it is called, so the editor can be made in
  // the constructor before a machine file is open. Without a file it answers as if the user had
  // cancelled.
  return [](const CString& name, XMLExcavatorAttachment& attachment, CWnd* parent) -> INT_PTR {
    if (!m_xml)
      return IDCANCEL;
    CBucketWizard wizard(*m_xml, name, parent);
    const INT_PTR result = wizard.DoModal();
    if (result == IDOK)
      attachment = wizard.m_attachment;
    return result;
  };
}

CExcavatorBucketsDlg::~CExcavatorBucketsDlg()
{
  DeleteButtons();
}

void CExcavatorBucketsDlg::SetAttachmentEditor(AttachmentEditor editor)
{
  m_editor = std::move(editor);
  // May run before the window exists; EnableEditing then does nothing and OnInitDialog applies the
  // state later.
  EnableEditing();
}

void CExcavatorBucketsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
}

VU21BitmapButton* CExcavatorBucketsDlg::Button(UINT id) const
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

BOOL CExcavatorBucketsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetSheetTitle(*this, kTitle);
  // Frees the buttons of an earlier window before the array is overwritten, which would otherwise
  // lose the only pointers to them.
  DeleteButtons();
  m_buttons = {gnss_page::TextButton(this, kEdit, TextOr(kEditText, L"Edit...")),
               gnss_page::TextButton(this, kNew, TextOr(kNewText, L"New...")),
               gnss_page::TextButton(this, kDelete, TextOr(kDeleteText, L"Delete"))};
  CRect client;
  m_list.GetClientRect(&client);
  const int w = client.Width();
  // The name takes half the width, rounded up, and the others a quarter each, rounded down, so the
  // sum never exceeds the client width: 303 gives 152, 75 and 75.
  m_list.InsertColumn(0, TextOr(kNameColumn, L"Name"), LVCFMT_LEFT, w - w / 2);
  m_list.InsertColumn(1, TextOr(kWidthColumn, L"Width"), LVCFMT_LEFT, w / 4);
  m_list.InsertColumn(2, TextOr(kLengthColumn, L"Length"), LVCFMT_LEFT, w / 4);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  EnableEditing();
  UpdateData(FALSE);
  return TRUE;
}

void CExcavatorBucketsDlg::EnableEditing()
{
  // Delete is left out because it works without an editor.
  for (UINT id : {kEdit, kNew})
    if (CWnd* button = GetSafeHwnd() ? GetDlgItem(static_cast<int>(id)) : nullptr)
      button->EnableWindow(m_editor ? TRUE : FALSE);
}

BOOL CExcavatorBucketsDlg::OnSetActive()
{
  FillAttachmentList();
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

XMLExcavator CExcavatorBucketsDlg::ReadExcavator() const
{
  // Without a machine file the caller gets a default record, not an error.
  XMLExcavator excavator;
  if (m_xml)
    m_xml->ExtractRecord(excavator);
  return excavator;
}

void CExcavatorBucketsDlg::WriteExcavator(const XMLExcavator& excavator)
{
  // A failed write is only logged; the handlers carry on, and the next refill shows what the file
  // really holds. Without a file nothing is written or logged.
  if (m_xml && !m_xml->ModifyRecord(excavator, true))
    Poco::Logger::get("Rigvane.Excavator").error("The attachments page could not write the excavator record");
}

void CExcavatorBucketsDlg::FillAttachmentList()
{
  if (!m_list.GetSafeHwnd())
    return;
  m_list.DeleteAllItems();
  const XMLExcavator excavator = ReadExcavator();
  int chosen = -1;
  for (const XMLExcavatorAttachment& attachment : excavator.Attachments) {
    const int row = AddRow(attachment.Name, attachment.Width, attachment.Length);
    // The first row whose name matches wins, so a repeated name cannot move the selection further
    // down.
    if (chosen < 0 && attachment.Name == excavator.CurrentBucket)
      chosen = row;
  }
  if (m_list.GetItemCount() == 0)
    return;
  // No row matches the current bucket, for instance after it was deleted. The first row is
  // selected on screen only; the record is not changed here.
  if (chosen < 0)
    chosen = 0;
  m_list.EnsureVisible(chosen, FALSE);
  m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(chosen);
  m_list.SetFocus();
}

int CExcavatorBucketsDlg::SelectedRow() const
{
  return m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

void CExcavatorBucketsDlg::OnButtonNew()
{
  if (!m_editor)
    return;
  XMLExcavatorAttachment attachment;
  if (m_editor(CString(), attachment, this) != IDOK)
    return;
  // The record is read after the editor has closed, so the addition is made to the file's present
  // contents and not to a copy taken before the dialog ran.
  XMLExcavator excavator = ReadExcavator();
  excavator.Attachments.push_back(attachment);
  excavator.CurrentBucket = attachment.Name;
  WriteExcavator(excavator);
  FillAttachmentList();
}

void CExcavatorBucketsDlg::OnButtonEdit()
{
  const int row = SelectedRow();
  if (!m_editor || row < 0)
    return;
  XMLExcavatorAttachment attachment;
  if (m_editor(m_list.GetItemText(row, 0), attachment, this) != IDOK)
    return;
  XMLExcavator excavator = ReadExcavator();
  std::size_t index = static_cast<std::size_t>(row);
  // The row was taken before the editor ran, while the record is read after it. Should the record
  // now be shorter, the result is appended instead of being written out of range: row 2 with two
  // attachments left becomes the new index 2.
  if (index < excavator.Attachments.size()) {
    excavator.Attachments[index] = attachment;
  } else {
    excavator.Attachments.push_back(attachment);
    index = excavator.Attachments.size() - 1;
  }
  excavator.CurrentBucket = excavator.Attachments[index].Name;
  WriteExcavator(excavator);
  FillAttachmentList();
}

void CExcavatorBucketsDlg::OnButtonDelete()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  if (V21MessageBoxB(kCaption, kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, this) == IDNO)
    return;
  const CString name = m_list.GetItemText(row, 0);
  XMLExcavator excavator = ReadExcavator();
  auto& attachments = excavator.Attachments;
  const auto found = std::find_if(attachments.begin(), attachments.end(),
                                  [&](const XMLExcavatorAttachment& a) { return a.Name == name; });
  // A name that is no longer in the record erases nothing; the record is then written back
  // unchanged.
  if (found != attachments.end())
    attachments.erase(found);
  WriteExcavator(excavator);
  FillAttachmentList();
}

LRESULT CExcavatorBucketsDlg::OnWizardNext()
{
  const int row = SelectedRow();
  // With nothing selected, as in an empty list, CurrentBucket keeps its value and the wizard still
  // moves on.
  if (row >= 0) {
    XMLExcavator excavator = ReadExcavator();
    if (static_cast<std::size_t>(row) < excavator.Attachments.size()) {
      excavator.CurrentBucket = excavator.Attachments[static_cast<std::size_t>(row)].Name;
      WriteExcavator(excavator);
    }
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CExcavatorBucketsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

void CExcavatorBucketsDlg::DeleteButtons()
{
  // Each pointer is cleared after the delete, so the destructor can run this again after OnDestroy
  // without freeing a button twice.
  for (VU21BitmapButton*& button : m_buttons) {
    delete button;
    button = nullptr;
  }
}

void CExcavatorBucketsDlg::OnDestroy()
{
  DeleteButtons();
  CRigvanePage::OnDestroy();
}
