// The excavator's antenna pages of the setup wizard, on the picture-page base:
//
// CExcavatorAntennaMounts: where the GNSS antennas (or the total-station prism) sit on the
// excavator body in plan, as distances along and across the machine from the centre of rotation.
// The excavator record keeps the main antenna's offsets and the auxiliary antenna's ahead offset
// with the opposite sign of what the page shows (the record measures from the antenna to the
// centre of rotation); the auxiliary antenna's right offset is kept as shown. Leaving the page
// also keeps the laser-receiver record in 3D use, in 2D use as the page was told.
//
// CExcavatorAntennaHeights: the antenna type and the antennas' heights above their mounts, and
// the boom pivot's height above the tracks. The excavator record keeps the heights of the
// antennas' phase centres: the shown height plus the chosen antenna's vertical offset (none for
// a prism). With a receiver, leaving the page also writes the receiver record: its antennas'
// type and names, the body it is mounted on and, for a new machine given a network address, its
// network connection.
//
// Both read the open machine file when they become active and write it when they are left.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/RigvanePage.h"

// The laser-receiver record the excavator pages start from before reading the stored one.
XMLHobrisk ExcavatorLaserReceiverDefaults();

class CExcavatorAntennaMounts : public CRigvanePageBase {
public:
  static constexpr UINT IDD = 13119;
  static constexpr UINT kMainAhead = 13483, kMainRight = 13760, kAuxAhead = 13482, kAuxRight = 13887;
  static constexpr UINT kStepLabels[] = {14930, 14931, 14932, 14933};
  static constexpr int kPicture = 14022;
  static constexpr int kGnssTitle = 14140, kPrismTitle = 14336;
  static constexpr int kDualBitmap = 13177, kGnssBitmap = 14872, kPrismBitmap = 14822;

  CExcavatorAntennaMounts(UINT templateId, int titleId, int pictureId, int bitmapId, bool twoD, bool totalStation,
                          bool dual);

  void DoPageDataExchange(CDataExchange* dx) override;
  void LoadPage() override;
  void SavePage() override;
  bool IsIncomplete() override;

  // For the tests.
  CLengthEdit& Edit(UINT id);

private:
  bool m_2D;
  bool m_totalStation;
  bool m_dual;
  CLengthEdit m_mainAhead, m_mainRight, m_auxAhead, m_auxRight;
};

class CExcavatorAntennaHeights : public CRigvanePageBase {
public:
  static constexpr UINT IDD = 13118;
  static constexpr UINT kMainAbove = 13473, kAuxAbove = 13472, kBoomPivot = 13706, kAntennaType = 13293;
  static constexpr UINT kAntennasLabel = 14138, kAntennasText = 13106;
  static constexpr UINT kStepLabels[] = {14931, 14932, 14933};
  static constexpr int kPicture = 14022;
  static constexpr int kGnssTitle = 14139, kPrismTitle = 14337;
  static constexpr int kDualBitmap = 13176, kGnssBitmap = 14871, kPrismBitmap = 14823;
  // The antenna list's filters: required and excluded suitability bits.
  static constexpr WORD kRequired = 1, kExcluded = 4240;
  static constexpr WORD kPindlowRequired = 4097, kPindlowExcluded = 2192;

  CExcavatorAntennaHeights(UINT templateId, int titleId, int pictureId, int bitmapId, bool totalStation, bool dual);

  // The receiver record's name and the body it is mounted on ("Cab" both until set).
  void SetRecordNames(const CString& receiverName, const CString& bodyName);
  // A network address (dotted IPv4) and port for a new machine's receiver connection.
  void SetNetworkAddress(const CString& address, WORD port);
  const CString& NetworkAddress() const { return m_address; }

  void DoPageDataExchange(CDataExchange* dx) override;
  void LoadPage() override;
  void SavePage() override;
  bool IsIncomplete() override;

  // For the tests.
  CLengthEdit& Edit(UINT id);
  VU21ComboBox& AntennaCombo() { return m_antenna; }
  double AntennaVOffset() const { return m_vOffset; }

private:
  XMLGPS ReadReceiver() const;
  void StoreConnection(XMLGPS& gps);
  void StoreExcavator(double vOffset, bool withReceiver);

  bool m_totalStation;
  bool m_dual;
  CString m_receiverName = L"Cab";
  CString m_bodyName = L"Cab";
  CString m_address;
  WORD m_port = 0;
  double m_vOffset = 0.0;
  CLengthEdit m_mainAbove, m_auxAbove, m_boomPivot;
  VU21ComboBox m_antenna;
};
