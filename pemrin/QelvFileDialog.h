// CQelvFileDialog: the suite's touch-friendly dialog for choosing a file to open, a name to save
// under, or a folder. One large list of folders then files (an owner-data list), a read-only path
// line, an up button, a name edit filled from the letter keypad and an optional filter combo.
// The caller gives a mode word, starting folder, file name, default extension and filter string
// ("description|*.ext|..."), runs it modally and reads the chosen path and its parts after OK.
//
// Paths are the suite's: "\" separators, "C:\" the platform's drive mapping. The chosen path is
// returned as listed and typed (the file system is case-sensitive).
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/StringEdit.h"

#include <map>
#include <vector>

enum filepath_Params : DWORD {
  filepath_AppendPrompt = 0x0001,
  filepath_OverwritePrompt = 0x0002,
  filepath_NoUpButton = 0x0008,
  filepath_Open = 0x0010,
  filepath_Save = 0x0020,
  filepath_Folder = 0x0040,
  filepath_MultiSelect = 0x0200,
};

enum filepath_WriteOption {
  filepath_WriteNone = 0,
  filepath_WriteOverwrite = 1,
  filepath_WriteAppend = 2,
};

class CQelvFileDialog : public VU21GenericDlg {
public:
  enum FileType { Folder = 0, File = 1 };
  struct Entry {
    CString name;
    FileType type = Folder;
  };

  CQelvFileDialog(DWORD params, CString folder, CString fileName, CString defaultExt, CString filter,
                  CWnd* parent = nullptr);
  ~CQelvFileDialog() override;

  // One-based: the filter current when the dialog opens.
  void SetFilterIndex(int index) { m_filterIndex = index - 1; }

  CString GetPathName() const { return m_path; }
  CString GetFolderPath() const { return m_folderPath; }
  CString GetFileTitle() const { return m_title; }
  CString GetFileExt() const { return m_ext; }
  CString GetFileName() const;
  filepath_WriteOption GetUserWriteOption() const { return m_writeOption; }
  DWORD GetQelvFileParams() const { return m_params; }

  // Multiple selection: the chosen rows in the order they were selected.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  // Splits input at every delimiter; see the source for the rules. Returns the pieces appended.
  static int SplitString(const CString& input, const CString& delimiter, std::vector<CString>& pieces,
                         bool skipEmpty);
  static int CountChars(const CString& text, wchar_t ch);
  // False for an empty name or one that begins with a dot; otherwise false when the name holds
  // one of \ / : * ? " < > |, each listed in `invalid` followed by a blank.
  static bool IsFileNameValid(const wchar_t* name, CString& invalid);

  // What tests look at while the dialog runs.
  const CString& CurrentFolder() const { return m_currentFolder; }
  const std::map<int, Entry>& Rows() const { return m_rows; }
  const CStringArray& FilterExtensions() const { return m_filterExt; }
  const std::vector<int>& Selection() const { return m_selection; }
  bool NameValid() const { return m_nameValid; }
  VU21BitmapButton* UpButton() const { return m_upButton; }
  VU21ListCtrl& List() { return m_list; }
  CNameEdit& NameEdit() { return m_nameEdit; }

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnBnClickedCancel();
  afx_msg void OnBnClickedBtnUp();
  afx_msg void OnCbnSelendokComboFilter();
  afx_msg void OnEnChangeEditName();
  afx_msg void OnNMClickList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnNMDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnGetDisplayInfoList(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnSelectAll(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShftSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnitemClicked(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  bool IsFolderMode() const { return (m_params & filepath_Folder) != 0; }
  bool IsOpenMode() const { return !IsFolderMode() && (m_params & filepath_Open) != 0; }
  bool IsSaveMode() const { return !IsFolderMode() && !IsOpenMode() && (m_params & filepath_Save) != 0; }

  void CleanupInitialPath();
  void CleanupPath(bool final);
  void SetupBitmapButtons();
  void UpdateName();
  void PrepareFilters();
  void HideFilterAndReposCtrls();
  void SetupList();
  void RefreshList();
  void ProcessFile(const WIN32_FIND_DATAW& found);
  void Sort(FileType type);
  static bool CompareAndSwap(CStringArray& names, int i);
  void Select(int row, bool select);
  bool IsSelected(int row) const;
  void Clearselection();
  void SetName(const CString& name);
  CString NameText() const;
  CString CurrentFilterExtension() const;
  int ShowMessage(const CString& text, UINT type);

  DWORD m_params;
  CString m_currentFolder;
  CString m_fileName;
  CString m_ext;
  CString m_title;
  CString m_filter;
  CString m_folderPath;
  CString m_path;
  filepath_WriteOption m_writeOption = filepath_WriteNone;
  int m_filterIndex = 0;
  bool m_nameValid = false;
  CStringArray m_folders;
  CStringArray m_files;
  CStringArray m_filterExt;
  std::map<int, Entry> m_rows;
  std::vector<int> m_selection;
  int m_savedPopUps = 0;
  VU21BitmapButton* m_upButton = nullptr;
  CImageList m_images;
  CNameEdit m_nameEdit;
  CComboBox m_filterCombo;
  CEdit m_pathEdit;
  VU21ListCtrl m_list;
};
