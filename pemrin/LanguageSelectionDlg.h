// CLanguageSelectionDlg: the choice of the language resource library. Libraries named
// "resources" + a three-letter code + ".dll" (resourcesDEU.dll), with an optional landscape
// variant "..._LSC.dll", sit in the program folder; those of the right version are offered as
// flag cells in a grid, English (the built-in resources) always among them. The user picks one
// with the pen, mouse or arrow keys; OK loads the chosen library as the application's resource
// module. The static functions map a library's file name to its code, name and language value.
#pragma once

#include "pemrin/GenericDlg.h"
#include "zentha/PlatformInfo.h"

#include <map>
#include <vector>

struct LanguageInfo {
  Zentha_language language = 0;
  CString name;
};

class CLanguageSelectionDlg : public VU21GenericDlg {
public:
  struct LanguageEntry {
    CString code;
    CRect cell;
  };

  // `folder` ends in a backslash; `versionPrefix` empty accepts every version.
  CLanguageSelectionDlg(HINSTANCE resourceHandle, CString folder, CString resourceFile, UINT captionId,
                        CString versionPrefix, CWnd* parent = nullptr, UINT flags = 0);
  ~CLanguageSelectionDlg() override;

  // After IDOK: the loaded library (null for the built-in resources), its file name
  // ("resources.dll" for the built-in English) and its language.
  HINSTANCE getResourceHandle() const { return m_resourceHandle; }
  CString GetSelectedResourceFile() const { return m_resourceFile; }
  Zentha_language GetSelectedCountry() const { return m_selectedLanguage; }

  static CString GetIDfromLanguageFileName(const CString& fileName);
  // 15 (English) when the name yields no code, 0 when the code is not in the table.
  static Zentha_language GetCountry(const CString& fileName);
  static CString GetLanguageName(const CString& fileName);
  static const std::map<CString, LanguageInfo>& MapLanguageResourceToCountry();

  // The library's flag (bitmap 10213), this library's unknown flag when it has none, null when
  // it does not load. The caller deletes the bitmap.
  HBITMAP GetFlagFromLanguageDLL(const CString& fileName);
  void MoveSelectedIndex(int step);

  // Lays the cells out for the client area as it now is.
  void CalculateGrid();
  const std::vector<LanguageEntry>& Entries() const { return m_entries; }
  int SelectedIndex() const { return m_selected; }
  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  static constexpr COLORREF kFrameColour = 0x787878;

protected:
  void DoDataExchange(CDataExchange*) override {}
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void FindLanguages();
  void PopulateFlagMap();
  void HighlightCurrentLanguage();
  void HighlightLanguage(const CString& code);
  void DrawSelectionRect(int index, COLORREF colour);
  void Select(int index);
  bool LookForLandscape(const CString& fileName);
  // Makes the loaded library the application's resources when its version matches.
  bool Adopt(HINSTANCE library, const CString& fileName, const CString& code);
  void RestoreBuiltIn();
  bool VersionMatches(const CString& path) const;

  HINSTANCE m_resourceHandle;
  CString m_folder;
  CString m_resourceFile;
  UINT m_captionId;
  CString m_versionPrefix;
  std::vector<LanguageEntry> m_entries;
  std::map<CString, UINT> m_flags;
  int m_selected = -1;
  int m_columns = 5;
  int m_rows = 1;
  int m_hGap = 0;
  int m_vGap = 0;
  Zentha_language m_selectedLanguage = ZENTHA_LANGUAGE_DEFAULT;
};
