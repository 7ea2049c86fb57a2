// CBladeWearAdjustmentDlg: the operator enters, for each of the implement's wear sets (at most
// two: one slope, or the right and the left edge), the measured straight distance from the blade's
// bolts to its worn cutting edge. Each typed value is checked against the moldboard's arc at once
// once entered (a rejected one is reported and dropped); OK stores the wear sets in the implement and moves the
// antenna offsets of the same names so that they follow the worn edge. Cancel changes nothing.
// Wear sets past the second are neither shown nor touched.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "rigvane/calibration/BladeWear.h"

#include <memory>
#include <vector>

class CImplement;
class CMachine;

class CBladeWearAdjustmentDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13083;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kEdits[2] = {13940, 13938};
  static constexpr UINT kLabels[2] = {14650, 14654};
  static constexpr UINT kPictureFrame = 13011;
  static constexpr UINT kOnePicture = 13029;
  static constexpr UINT kTwoPicture = 13028;
  static constexpr size_t kMaxRows = 2;

  CBladeWearAdjustmentDlg(CMachine* machine, CWnd* parent = nullptr, int flags = 0);
  ~CBladeWearAdjustmentDlg() override;

  BOOL OnInitDialog() override;

  // The rows shown: a wear set's name and its working copy.
  struct Row {
    CString name;
    std::shared_ptr<CBladeWear> wear;
  };
  const std::vector<Row>& Rows() const;
  // The bitmap the picture frame shows.
  UINT PictureId() const;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnChangeMeasurement();
  afx_msg void OnMeasurementEntered();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Checks each row's edit against its wear set (skipping the one being typed in unless
  // `typedToo`); false when a value was rejected.
  bool CheckRows(bool typedToo);

  struct Private;
  std::unique_ptr<Private> m_p;
};
