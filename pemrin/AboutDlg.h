// VU21AboutDlg: the about box of the suite's programs (template 10000): the program's icon, the
// product line and description, an optional custom button running a caller's action, and an
// "Info..." button that opens the open-source notices. Its Cancel button asks to quit the
// application: the dialog still ends with IDOK and the caller learns it from QuitApp.
//
// COSSInfoDlg (template 10019) shows the notices of the open-source components that the suite
// links, read-only: the acknowledgement line, then one block per component generated when the
// library was built.
#pragma once

#include "pemrin/GenericDlg.h"

class VU21AboutDlg : public VU21GenericDlg {
public:
  using CustomAction = void (*)(void*);

  VU21AboutDlg(const wchar_t* first, const wchar_t* productLine, const wchar_t* description,
               const wchar_t* fourth, const wchar_t* fifth, HICON icon, const wchar_t* customCaption,
               CustomAction action, void* userData, CWnd* parent = nullptr, UINT flags = 0);
  // The same with the firmware version after the description.
  VU21AboutDlg(const wchar_t* first, const wchar_t* productLine, const wchar_t* description,
               const wchar_t* firmwareVersion, const wchar_t* fourth, const wchar_t* fifth, HICON icon,
               const wchar_t* customCaption, CustomAction action, void* userData, CWnd* parent = nullptr,
               UINT flags = 0);
  ~VU21AboutDlg() override;

  // Takes effect when the dialog opens.
  void SetFirmwareVersion(CString version) { m_firmwareVersion = version; }
  // 1 when the user pressed Cancel (quit the application), after the dialog closed.
  int QuitApp() const { return m_quit; }

  VU21BitmapButton* CustomButton() const { return m_customButton; }
  VU21BitmapButton* InfoButton() const { return m_infoButton; }
  CRect IconRect() const { return m_iconRect; }

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange*) override {}
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnCustom();
  afx_msg void OnInfo();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CString m_first;
  CString m_productLine;
  CString m_description;
  CString m_firmwareVersion;
  CString m_fourth;
  CString m_fifth;
  HICON m_icon = nullptr;
  CRect m_iconRect;
  CString m_customCaption;
  CustomAction m_action = nullptr;
  void* m_userData = nullptr;
  int m_quit = 0;
  CWnd* m_parent = nullptr;
  UINT m_flags = 0;
  VU21BitmapButton* m_customButton = nullptr;
  VU21BitmapButton* m_infoButton = nullptr;
};

class COSSInfoDlg : public VU21GenericDlg {
public:
  explicit COSSInfoDlg(CWnd* parent = nullptr, UINT flags = 0);
  ~COSSInfoDlg() override;

  BOOL OnInitDialog() override;

  // The acknowledgement line followed by the notices generated at build time (empty when their
  // file beside the library is missing).
  static CString NoticesText();

protected:
  void DoDataExchange(CDataExchange*) override {}
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CFont m_font;
};
