// CWheels: the propulsion of a wheeled machine. It has no legs of its own; its wheel base and
// wheel width are the track length and width of the base. It reads the machine file only when
// the machine asks it to.
#pragma once

#include "dovrel/propulsion/Propulsion.h"

class CWheels : public CPropulsion {
public:
  static constexpr UINT kStringId = 15670;

  explicit CWheels(CXMLMachineFile& file);
  ~CWheels() override;

  static CString StaticIdentifier() { return L"Wheels"; }
  CString Identifier() const override;
  UINT StringID() const override;
  double WheelBase() const { return TrackLength(); }
  double WheelWidth() const { return TrackWidth(); }
  void SetWheelWidth(double width) { SetTrackWidth(width); }
};
