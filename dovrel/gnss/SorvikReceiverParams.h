// The settings of the laser-beam aiding of one laser-augmented receiver: the beam sensor's port,
// gain and identification, the transmitter it may use and what it does when the beam is lost,
// the receiver's beam gain, time correlation and bias filter, height compensation, search and
// hold times and four option flags. Kept in the machine file as the "Sorvik" record under the
// sensor's mount name.
#pragma once

#include "platform/base/String.h"

class CXMLMachineFile;
struct XMLSorvik;

enum SorvikHeightCompensation { SorvikHeightConstant = 0, SorvikHeightDisappearing = 1, SorvikHeightOff = 2 };
enum SorvikLossStrategy { SorvikLossPermanent = 0, SorvikLossAuto = 1, SorvikLossArrange = 2 };

class CSorvikReceiverParams {
public:
  CSorvikReceiverParams(const CString& mountName, CXMLMachineFile& file);
  virtual ~CSorvikReceiverParams() = default;
  CSorvikReceiverParams(const CSorvikReceiverParams&) = default;
  // Copies all but the height compensation, loss strategy, search and hold times, which keep the
  // target's values.
  CSorvikReceiverParams& operator=(const CSorvikReceiverParams& other);

  // Writes the record under the mount name (creating it when the sensor has none).
  bool BuildXML(const CString& mountName, CXMLMachineFile& file) const;
  // Takes the stored record when it differs from the fields; true when anything changed.
  bool UpdateParametersFromXML(const CString& mountName, CXMLMachineFile& file);

  static CString HeightCompensationToString(SorvikHeightCompensation value);
  static SorvikHeightCompensation StringToHeightCompensation(const CString& text);
  static CString LossStrategyToString(SorvikLossStrategy value);
  static SorvikLossStrategy StringToLossStrategy(const CString& text);

  bool m_bFilterOn = false;
  bool m_bGPSDownWeight = false;
  bool m_bApplyBiasToRTK = false;
  bool m_bSynchronizeClock = true;
  short m_nTransmitter = -1; // -1 any, -2 automatic, 1 to 4 one channel
  int m_nPort = 2;
  int m_nSpeed = 115200;
  int m_nGain = 9; // 0 to 8, 9 automatic
  int m_nConservatism = 50;
  float m_fCOR = 0.2f;
  float m_fFilterBias = 0.999f;
  double m_dHeightOffset = 0.054;
  CString m_strIdentification;
  SorvikHeightCompensation m_eHeightCompensation = SorvikHeightOff;
  SorvikLossStrategy m_eLossStrategy = SorvikLossPermanent;
  double m_dSearchTime = 4.0;
  double m_dHoldTime = 60.0;
  bool m_bModifiedGGA = false;

private:
  XMLSorvik Record() const;
  void Take(const XMLSorvik& record);
};
