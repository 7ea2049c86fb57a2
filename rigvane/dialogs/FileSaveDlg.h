// CFileSaveDlg: asks for the name of a file to save on a removable drive. The user picks one of
// the computer's removable drives, sees the files of the wanted type already on the first one
// and types a name; on OK the dialog holds the full path.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/StringEdit.h"

class CFileSaveDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13208;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kDrive = 13317;
  static constexpr UINT kName = 13800;
  static constexpr UINT kFiles = 14841;
  static constexpr UINT kNameLabel = 14475;
  static constexpr UINT kSaveToLabel = 14857;
  // Texts of the string table.
  static constexpr UINT IDS_NAME = 14325;
  static constexpr UINT IDS_SAVE_TO = 14170;
  static constexpr UINT IDS_SAVE = 13221;
  static constexpr UINT IDS_FILES = 13410;
  static constexpr UINT IDS_NULL_VALUE = 13713;
  static constexpr UINT IDS_NOT_A_FILE_NAME = 13585;
  // The longest file name listed.
  static constexpr int kMaxListedName = 128;

  // `extension` with its dot (".txt").
  CFileSaveDlg(const CString& title, const CString& extension, CWnd* parent = nullptr,
               UINT centreControlId = 0);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The chosen file: the drive's root, a backslash, the name and the extension. Valid after
  // the dialog ended with OK.
  CString m_path;

  VU21ComboBox& Drives() { return m_drive; }
  VU21ListCtrl& Files() { return m_files; }
  CNameEdit& Name() { return m_name; }

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  void FillDrives();
  void FillFiles();

  CString m_title;
  CString m_extension;
  VU21ComboBox m_drive;
  CNameEdit m_name;
  VU21ListCtrl m_files;
};
