// CCalibrateTnrCompassDlg: the modal dialog "Calibrate Serial Compass". It opens the compass,
// shows whether it is connected, starts the calibration on "Start", plots the raw magnetometer
// X and Y while the user turns the machine, and shows "Calibration Done..." once the compass has
// fitted its ellipse. It neither saves the calibration (the machine writes its machine file) nor
// closes the compass. Everything runs on the user-interface thread, paced by a 200 ms timer.
#pragma once

#include "pemrin/GenericDlg.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

#include <memory>
#include <utility>
#include <vector>

class CTnrCompass;

class CCalibrateTnrCompassDlg : public VU21GenericDlg {
  DECLARE_DYNAMIC(CCalibrateTnrCompassDlg)
public:
  static constexpr UINT IDD = 15006;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kStart = 15133;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kStatus = 16292;
  static constexpr UINT kPlot = 16145;
  static constexpr UINT_PTR kTimer = 14;

  enum State { Connecting = 0, Idle = 1, Calibrating = 2, Done = 3 };

  // The compass belongs to the caller and outlives the dialog.
  CCalibrateTnrCompassDlg(CTnrCompass* compass, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CCalibrateTnrCompassDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int GetState() const { return m_state; }
  double Scale() const { return m_scale; }
  const std::vector<std::pair<double, double>>& Points() const { return m_points; }
  const RECT& PlotRect() const { return m_plotRect; }
  // The picture of the plot as last drawn (plot coordinates).
  COLORREF PlotPixel(int x, int y) const { return m_memoryDC.GetPixel(x, y); }
  VU21BitmapButton* StartButton() const { return m_startButton; }

protected:
  // Enter, Escape and the close box end the dialog as its OK and Cancel buttons do.
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnButtonStart();
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

private:
  void ShowState();
  void Redraw(bool done);
  void NewMemoryDC();

  CStatic m_statusText;
  int m_state = Connecting;
  CTnrCompass* m_compass;
  VU21BitmapButton* m_startButton = nullptr;
  CDC m_memoryDC;
  std::unique_ptr<CBitmap> m_bitmap; // selected into the memory DC
  RECT m_plotRect{};
  std::vector<std::pair<double, double>> m_points;
  double m_scale = 1.0;
};
