// The drill's antenna pages of the setup wizard, on the picture-page base:
//
// CDrillGPSAntennaMounts ("Drill Antenna Mounting"): where the main and auxiliary antennas sit
// on the body in plan. The drill record keeps the main antenna's offsets and the auxiliary
// antenna's ahead offset with the opposite sign of what the page shows (it measures from the
// antenna to the boom pivot); the auxiliary antenna's right offset is kept as shown. Leaving the
// page also puts the laser-receiver record in 2D and 3D use, creating it when the file has none.
//
// CDrillGPSAntennaHeights ("Drill Antenna Heights"): one antenna model for both antennas, their
// measured heights and the boom pivot's height above the tracks. The drill record keeps the
// reference heights: the measured height plus the model's height offset. Leaving the page writes
// the receiver record ("Cab") with both antennas of the chosen model.
//
// Without a drill record both read the drill pages' defaults (DrillPagesRecord).
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/RigvanePage.h"

// The drill record the setup pages start from when the file has none: boom 5 m, pivot 1.5 m
// above the tracks and 0.5 m ahead of the centre of rotation, the main antenna 1 m behind, 2 m
// left of and 1 m above the pivot, the auxiliary one 1 m behind, 0.5 m right and 1 m above.
XMLDrill DrillPagesRecord();
// The drill record of the file, or the pages' defaults.
XMLDrill ReadDrillPagesRecord(CXMLMachineFile* file);

class CDrillGPSAntennaMounts : public CRigvanePageBase {
public:
  static constexpr UINT IDD = 13090;
  static constexpr UINT kAuxRight = 13887, kMainRight = 13760, kMainAhead = 13483, kAuxAhead = 13482;
  static constexpr int kPicture = 13414, kBitmap = 13148;

  CDrillGPSAntennaMounts();

  void InitPage() override;
  void DoPageDataExchange(CDataExchange* dx) override;
  void LoadPage() override;
  void SavePage() override;
  bool IsIncomplete() override;

private:
  CLengthEdit m_auxRight, m_mainRight, m_mainAhead, m_auxAhead;
  bool m_2D = true;
};

class CDrillGPSAntennaHeights : public CRigvanePageBase {
public:
  static constexpr UINT IDD = 13089;
  static constexpr UINT kMainAbove = 13473, kAuxAbove = 13472, kBoomPivot = 13706, kAntenna = 13293,
                        kAntennasLabel = 14138;
  static constexpr int kPicture = 13414, kBitmap = 13147;
  // The catalogue's capability flags the listed models must have and must not have.
  static constexpr WORD kRequired = 1, kExcluded = 144;

  CDrillGPSAntennaHeights();

  void InitPage() override;
  void DoPageDataExchange(CDataExchange* dx) override;
  void LoadPage() override;
  void SavePage() override;
  bool IsIncomplete() override;

  VU21ComboBox& AntennaList() { return m_antenna; }

private:
  XMLGPS ReadReceiver() const;

  CLengthEdit m_mainAbove, m_auxAbove, m_boomPivot;
  VU21ComboBox m_antenna;
};
