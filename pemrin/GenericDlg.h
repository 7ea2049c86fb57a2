// VU21GenericDlg: the base class of every dialog of the suite.
//
// It turns the plain OK, Cancel, Start and title controls of a dialog template into owner-drawn
// buttons of the control set, makes the control set's fonts available, routes Enter, the close
// box, WM_CLOSE and the F4 key of two handheld models to the dialog's OK handler, and can keep
// the dialog centred over a control of its parent window. Every window of such a dialog is
// recognised through the framework's run-time class, and the supervisor lock names the dialog
// by its template id.
#pragma once

#include "pemrin/BitmapButton.h"
#include "pemrin/BitmapDialog.h"

class VU21GenericDlg : public CBitmapDialog {
  DECLARE_DYNCREATE(VU21GenericDlg)
public:
  VU21GenericDlg(UINT templateId, CWnd* parent = nullptr, UINT centreControlId = 0);
  // For dynamic creation: no template id of its own.
  VU21GenericDlg();
  ~VU21GenericDlg() override;

  using CDialog::Create;
  // Modeless creation from the stored template id, without a parent window.
  virtual BOOL Create();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Owner-drawn "Ok" and "Cancel" buttons over the template's controls.
  void SetOKCancelButtons(UINT okId, UINT cancelId);
  void SetOKButton(UINT okId);
  // "Start" and "Cancel"; the Start button is the OK button, so Enter starts.
  void SetStartCancelButtons(UINT startId, UINT cancelId);
  // A yellow title band over the control (disabled: it takes no clicks); the window text
  // becomes the title in every case.
  void SetTitle(UINT titleId, CString& title);

  CFont& GetNumericCtlFont() { return m_numericFont; }
  // The background colour of every dialog of the control set: the system's button face.
  static COLORREF GetBkColor();
  // The extent of the text in the dialog's font, or in a 5-unit fallback font without one.
  CSize GetTextSize(CString text);
  void SetMainApplicationDialog(bool main) { m_mainApplicationDialog = main; }
  void DoEvents() {}
  void CleanUpAfterCommandBar() {}

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override { return CBitmapDialog::PreCreateWindow(cs); }

  UINT GetTemplateId() const { return m_templateId; }
  VU21BitmapButton* OkButton() const { return m_okButton; }
  VU21BitmapButton* CancelButton() const { return m_cancelButton; }
  VU21BitmapButton* TitleButton() const { return m_titleButton; }

protected:
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnMove(int x, int y);
  afx_msg LRESULT OnPostInit(WPARAM wParam, LPARAM lParam);
  afx_msg void OnActivate(UINT state, CWnd* pWndOther, BOOL minimized);
  afx_msg void OnClose();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

  UINT m_templateId = 0;
  CFont m_dialogFont;
  CFont m_numericFont;
  UINT m_centreControlId = 0;
  CBrush m_backgroundBrush;
  VU21BitmapButton* m_okButton = nullptr;
  VU21BitmapButton* m_cancelButton = nullptr;
  VU21BitmapButton* m_titleButton = nullptr;
  bool m_mainApplicationDialog = false;

private:
  VU21BitmapButton* MakeButton(UINT id, UINT textId);
  void MoveButtonsToBottom();
  void DeleteButtons();
};
