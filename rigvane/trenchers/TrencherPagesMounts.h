// CTrencherGPSAntennaMounts: the antenna mounts page of the trencher's setup wizard. The user
// gives where the GNSS antennas sit on the machine body, ahead and to the side; the page reads
// and writes only the trencher record's main and auxiliary antenna offsets, and only those the
// mount point uses: the main antenna's ahead and right on the body; the main right and the
// auxiliary's ahead and distance to the left with antennas on the body and the boom (the heights
// page sets the main ahead there); all four on the body's front and rear. The auxiliary antenna's
// edit holds its distance to the left, the record its offset to the right.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/trenchers/TrencherPages.h"
#include "rigvane/trenchers/TrencherPagesSupport.h"

class CTrencherGPSAntennaMounts : public CRigvanePage {
  DECLARE_DYNCREATE(CTrencherGPSAntennaMounts)
public:
  static constexpr UINT IDD = 13183;
  static constexpr UINT kAuxLeft = 13759, kMainRight = 13888, kMainAhead = 13466, kAuxAhead = 13465;
  // The label beside each edit, shown and hidden with it.
  static constexpr UINT kMainAheadLabel = 14950, kMainRightLabel = 14951, kAuxAheadLabel = 14952,
                        kAuxLeftLabel = 14953;
  static constexpr UINT kTitle = 14213;
  static constexpr int kPicture = 14022;
  static constexpr UINT kCaption = 13616, kIncomplete = 13651;

  CTrencherGPSAntennaMounts();
  ~CTrencherGPSAntennaMounts() override;

  static void GetSettingIds(SensorMountPoint mountPoint, trencher_pages::SettingIds& ids)
  {
    trencher_pages::AntennaMountsSettingIds(mountPoint, ids);
  }
  // The picture for the mount point and attachment.
  static int BitmapFor(SensorMountPoint mountPoint, bool cuttingWheel);

  // Set by the setup list before the page opens.
  CString m_attachmentType = L"CuttingWheel"; // kept, not otherwise used
  SensorMountPoint m_mountPoint = SMP_BODY;
  bool m_cuttingWheel = false;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // For the tests.
  CLengthEdit& Edit(UINT id);
  int BitmapId() const { return m_picture.BitmapId(); }
  bool PictureLoaded() const { return m_picture.Loaded(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  bool Uses(UINT id) const;
  bool MainAheadHere() const { return m_mountPoint != SMP_BOOM && m_mountPoint != SMP_BODY_AND_BOOM; }
  bool AuxHere() const { return m_mountPoint == SMP_BODY_AND_BOOM || m_mountPoint == SMP_BODY_FRONT_AND_REAR; }

  CLengthEdit m_auxLeft, m_mainRight, m_mainAhead, m_auxAhead;
  trencher_pages::PagePicture m_picture;
};
