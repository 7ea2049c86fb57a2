// CExcavatorBucketsEditDlg ("Excavator Attachments"): the cab dialog in which the operator keeps
// the excavator's attachments. It works on a copy, keyed and listed by name (ordered by the
// case-sensitive comparison of the UTF-16 code units); New and Edit run the bucket definition
// on a temporary in-memory machine file that the excavator writes itself into, Delete asks
// first. Nothing reaches the machine until the excavator takes the list back (GetAttachments).
//
// The editor (a seam for tests) is the bucket wizard unless one is set: it gets the temporary
// file and the attachment's name (empty for a new one), answers IDOK with the edited attachment
// (and the file's excavator record as the wizard left it), or anything else to change nothing.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/CommonControls.h"

#include <array>
#include <functional>
#include <map>
#include <vector>

class CExcavator;
class CXMLMachineFile;
class VU21BitmapButton;

class CExcavatorBucketsEditDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13105;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kList = 14039;
  static constexpr UINT kEdit = 13112;
  static constexpr UINT kNew = 13138;
  static constexpr UINT kDelete = 13102;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kTitleText = 14146;
  static constexpr UINT kNameColumn = 13499, kWidthColumn = 13504, kLengthColumn = 13497;
  static constexpr UINT kEditText = 13209, kNewText = 13214, kDeleteText = 13205;
  static constexpr UINT kDeleteQuestion = 13280;
  static constexpr int kDecimals = 3;

  using AttachmentEditor = std::function<INT_PTR(CXMLMachineFile& file, const CString& name,
                                                 XMLExcavatorAttachment& attachment, CWnd* parent)>;
  // Names in the order of their UTF-16 code units, case-sensitive.
  struct NameLess {
    bool operator()(const CString& a, const CString& b) const;
  };
  using AttachmentMap = std::map<CString, XMLExcavatorAttachment, NameLess>;

  CExcavatorBucketsEditDlg(CExcavator* machine, CWnd* parent, int flags);
  ~CExcavatorBucketsEditDlg() override;

  // Enters each record under its name (a later one of the same name replaces the earlier).
  void SetAttachments(const std::vector<XMLExcavatorAttachment>& attachments, const CString& currentName);
  void SetAttachments(const AttachmentMap& attachments, const CString& currentName);
  // Every record in name order.
  void GetAttachments(std::vector<XMLExcavatorAttachment>& attachments) const;
  void GetAttachments(AttachmentMap& attachments) const;

  void SetAttachmentEditor(AttachmentEditor editor) { m_editor = std::move(editor); }
  // The default editor: the bucket wizard on the temporary file.
  static AttachmentEditor BucketWizardEditor();

  BOOL OnInitDialog() override;

  // For the tests.
  CListCtrl& List() { return m_list; }
  VU21BitmapButton* Button(UINT id) const;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnEdit();
  afx_msg void OnNew();
  afx_msg void OnDelete();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void FillList();
  int SelectedRow() const;
  // The machine written into a new in-memory file, its excavator record holding this list.
  bool BuildTemporaryFile(CXMLMachineFile& file) const;
  void DeleteButtons();

  CListCtrl m_list;
  CString m_currentName;
  AttachmentMap m_attachments;
  CExcavator* m_machine;
  AttachmentEditor m_editor;
  std::array<VU21BitmapButton*, 3> m_buttons{}; // Edit, New, Delete
};
