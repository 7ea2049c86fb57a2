// CWheelLoaderBucketsDlg ("WheelLoader Buckets"): the setup page that lists the wheel loader's
// buckets and chooses the current one. The page keeps no bucket of its own: it lists the wheel
// loader record's buckets in record order, and each New, Edit and Delete reads the record afresh
// and writes it back at once; Next makes the selected bucket the record's CurrentBucket. A file
// without a wheel loader record lists nothing and is never given one.
//
// New and Edit hand the bucket to an editor, which fills it in and answers IDOK, or answers
// anything else to change nothing. The editor is the bucket wizard (CWLBucketWizard) unless a
// test sets its own. UI thread only.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/CommonControls.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <functional>

class VU21BitmapButton;

class CWheelLoaderBucketsDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CWheelLoaderBucketsDlg)

public:
  // The list page's controls are those of the excavator's attachment list.
  static constexpr UINT IDD = 13113;
  static constexpr UINT kList = 14039;
  static constexpr UINT kEdit = 13112, kNew = 13138, kDelete = 13102;
  static constexpr UINT kTitle = 14221;
  static constexpr UINT kCaption = 13027, kDeleteQuestion = 13280;
  static constexpr int kDecimals = 3;

  // Edits `bucket`, which starts as the copy of the bucket named `name` (the default bucket for
  // none) renamed to `newName` when that is not empty; IDOK when the user completed it.
  using BucketEditor = std::function<INT_PTR(const CString& name, const CString& newName,
                                             XMLWheelLoaderBucket& bucket, CWnd* parent)>;

  CWheelLoaderBucketsDlg();
  ~CWheelLoaderBucketsDlg() override;

  void SetBucketEditor(BucketEditor editor) { m_editor = std::move(editor); }
  // The default editor: runs the bucket wizard on the wizard's machine file.
  static BucketEditor BucketWizardEditor();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void FillBucketList();

  // For the tests.
  CListCtrl& List() { return m_list; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonNew();
  afx_msg void OnButtonDelete();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // False without a wheel loader record.
  bool ReadLoader(XMLWheelLoader& loader) const;
  void WriteLoader(const XMLWheelLoader& loader);
  int SelectedRow() const;
  void DeleteButtons();
  // The bucket an editor completed stored at `index` (appended past the end) and made current.
  void StoreEdited(std::size_t index, const XMLWheelLoaderBucket& bucket);

  CListCtrl m_list;
  BucketEditor m_editor;
  std::array<VU21BitmapButton*, 3> m_buttons{}; // Edit, New, Delete
};
