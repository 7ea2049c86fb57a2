// CMixerDrum: the drum of a rotary mixer (soil stabiliser), a rotating drum of given width and
// radius hung from a boom. Its cross slope comes from a software slope sensor that the machine
// model feeds with each pose, its frame follows the machine heading, and its three cutting-edge
// points lie along the drum axis from the drum centre. The drum radius lives in the machine
// file's "RotaryMixer" record, whose other fields belong to the machine model.
#pragma once

#include "dovrel/implement/Implement.h"

class CMixerDrum : public CImplement {
public:
  // The drum radius before a record gives one (metres).
  static constexpr double kDefaultRadius = 0.6;
  static constexpr const wchar_t* kMainAntenna = L"Rotary Mixer Main Antenna";
  static constexpr const wchar_t* kAuxAntenna = L"Rotary Mixer Aux Antenna";

  CMixerDrum(CString name, CXMLMachineFile& file);
  ~CMixerDrum() override;

  static CString StaticIdentifier() { return L"MixerDrum"; }
  CString Identifier() const override;
  // The base record; then the radius from "RotaryMixer" when there is one.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // The base record; then "DrumRadius" into "RotaryMixer", its other fields kept.
  void BuildXML(CXMLMachineFile& file) override;
  // The antenna points keep the names the mixer reads them by ("Rotary Mixer Main Antenna",
  // "Rotary Mixer Aux Antenna"); the base would write them as its own left, right or middle.
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  bool SingleEdge() override;
  bool SlopeFixed() override;
  // The cross slope `secondSlope` goes to the drum's own sensor; the frame turns with the
  // machine heading.
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override;
  void SetElevControlOffsetFromMidPoint(double offset) override;
  bool IllustrationLRSwap() override;
  // The middle point at the sensor's foot.
  void SetupPOIs() override;
  virtual double DrumRadius();

  // The three cutting-edge points from the drum centre's northing `n` and elevation `z`.
  void SetCuttingEdge(double n, double z) { UpdatePOIs(n, z); }

protected:
  // Choosing an edge point moves the steering offset too.
  bool EdgeSelectionSteers() const override;
  virtual void UpdatePOIs(double northing, double elevation);

private:
  double m_radius = kDefaultRadius;
  CSlopeSensor* m_ownCrossSensor = nullptr;
};
