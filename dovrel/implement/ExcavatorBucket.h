// The two attachments an excavator turns its attachment records into, and the factory that does
// it: CExcavatorBucket (standard, tilting, tilt-rotating, shovel, clamshell or trapezoidal; its
// main slope runs from the cutting edge to the base) and CExcavatorCuttingWheel (a grinding
// wheel whose control data are taken one wheel radius nearer the design surface).
#pragma once

#include "dovrel/implement/ExcavatorAttachment.h"

#include <functional>
#include <map>

struct XMLExcavatorAttachment;

class CExcavatorBucket : public CExcavatorAttachment {
public:
  static constexpr const wchar_t* kBase = L"Excavator bucket base";

  CExcavatorBucket(CString name, CXMLMachineFile& file);
  explicit CExcavatorBucket(const XMLExcavatorAttachment& record);
  ~CExcavatorBucket() override;

  static CString StaticIdentifier() { return L"Bucket"; }
  static WORD TypeFlags() { return 0; }
  CString Identifier() const override;

  // The grade across the registered edge points in the bucket's own frame.
  bool GetCrossSlope(double& slope) override;
  bool FixedCrossSlopeInUse() override;
  // The grade from the middle of the cutting edge to the middle of the base; false for a
  // clamshell bucket.
  bool GetMainSlope(double& slope) override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  bool SlopeFixed() override;
  virtual bool MidBase(CGeoPoint& point, bool transform);

  void UpdatePOI(CGeoPoint& left, CGeoPoint& middle, CGeoPoint& right, CGeoPoint& base);
  void SetHeadings(double implementHeading, double machineHeading);
  bool IsInvertedBucket() const { return (m_flags & kInverted) != 0; }
  double BaseAngle() const { return m_baseAngle; }
  double SideAngle() const { return m_sideAngle; }

private:
  double m_baseAngle = 0.0;
  double m_sideAngle = 0.0;
};

class CExcavatorCuttingWheel : public CExcavatorAttachment {
public:
  CExcavatorCuttingWheel(CString name, CXMLMachineFile& file);
  explicit CExcavatorCuttingWheel(const XMLExcavatorAttachment& record);
  ~CExcavatorCuttingWheel() override;

  static CString StaticIdentifier() { return L"CuttingWheel"; }
  static WORD TypeFlags() { return kCuttingWheel; }
  CString Identifier() const override;

  // The attachment's control data moved one cutting radius along each intersection line.
  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  bool SlopeFixed() override;

  void UpdatePOI(CGeoPoint& left, CGeoPoint& middle, CGeoPoint& right);
  double CuttingRadius() const { return m_cuttingRadius; }

private:
  double m_cuttingRadius = 0.0;
};

// Turns an attachment record into its attachment by the record's whole "Flags" word, else by
// the word without its sensor bits (dual-axis tilt sensor, rotation inverted); flags that no
// creator is registered for go to the creator of 0 (the bucket).
class ExcavatorAttachmentFactory {
public:
  using Creator = std::function<CExcavatorAttachment*(const XMLExcavatorAttachment&)>;

  // A later registration of the same flags replaces the earlier one.
  static void AddType(WORD flags, Creator creator);
  // The caller owns the result; null when not even 0 has a creator.
  static CExcavatorAttachment* CreateAttachment(const XMLExcavatorAttachment& record);

private:
  static std::map<WORD, Creator>& Registry();
};
