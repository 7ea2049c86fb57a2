// CExcavatorBucketsDlg ("Excavator Attachments"): the setup page on which the user keeps the
// excavator's attachments (buckets and tools) and chooses the current one. The page holds no
// attachment data of its own: it lists the excavator record's attachments in record order, and
// each New, Edit and Delete reads the record afresh and writes it back at once; Next makes the
// selected attachment the record's CurrentBucket.
//
// New and Edit hand the attachment to an editor (the step-by-step bucket definition), which
// fills in the attachment and answers IDOK, or answers anything else to change nothing. The
// editor is the bucket wizard (CBucketWizard) unless one is set; without an editor New and Edit
// are disabled.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/CommonControls.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <functional>

class VU21BitmapButton;

class CExcavatorBucketsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13113;
  static constexpr UINT kList = 14039;
  static constexpr UINT kEdit = 13112;
  static constexpr UINT kNew = 13138;
  static constexpr UINT kDelete = 13102;
  static constexpr UINT kTitle = 14146;
  static constexpr UINT kNameColumn = 13499, kWidthColumn = 13504, kLengthColumn = 13497;
  static constexpr UINT kEditText = 13209, kNewText = 13214, kDeleteText = 13205;
  static constexpr UINT kCaption = 13027;
  static constexpr UINT kDeleteQuestion = 13280;
  static constexpr int kDecimals = 3;

  // Defines (`name` empty) or edits the attachment of that name: fills `attachment` and answers
  // IDOK, or answers something else when the user cancelled.
  using AttachmentEditor =
      std::function<INT_PTR(const CString& name, XMLExcavatorAttachment& attachment, CWnd* parent)>;

  CExcavatorBucketsDlg();
  ~CExcavatorBucketsDlg() override;

  void SetAttachmentEditor(AttachmentEditor editor);
  // The default editor: runs the bucket wizard on the wizard's machine file.
  static AttachmentEditor BucketWizardEditor();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void FillAttachmentList();

  // For the tests.
  CListCtrl& List() { return m_list; }
  VU21BitmapButton* Button(UINT id) const;

protected:
  // A page of this behaviour on another template.
  explicit CExcavatorBucketsDlg(UINT templateId);
  // Appends a row (name, width and length as lengths); its index.
  int AddRow(const CString& name, double width, double length);
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonNew();
  afx_msg void OnButtonDelete();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  XMLExcavator ReadExcavator() const;
  void WriteExcavator(const XMLExcavator& excavator);
  int SelectedRow() const;
  void EnableEditing();
  void DeleteButtons();

  CListCtrl m_list;
  AttachmentEditor m_editor;
  std::array<VU21BitmapButton*, 3> m_buttons{}; // Edit, New, Delete
};
