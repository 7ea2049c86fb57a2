// The trencher's digging attachments: TrencherAttachment, the implement at the end of a trencher's
// component chain (a wheel or drum of known radius), here with its identity, radius, contact
// point, points of interest, orientation adapter and persistence; CuttingWheel, the trencher's
// cutting wheel; and AttachmentFactory, which makes an attachment from its type name. Each control
// cycle the trencher model poses the chain (PropogatePose), which places the wheel hub at the
// last component's attach point, and then lets the attachment find where the wheel touches the
// design (CalcControlData): the wheel is a circle in the vertical plane along the heading, and of
// its points tangent to the design's slope at the front and at the rear of the wheel, the one
// the design lies higher above gives the elevation error.
#pragma once

#include "dovrel/implement/Implement.h"

#include <functional>
#include <map>

class ImplementComponent;
class OrientationSensor;
class SlopeFromOrientationAdapter;

class TrencherAttachment : public CImplement {
public:
  TrencherAttachment(ImplementComponent* component, CString name, CXMLMachineFile& file);
  ~TrencherAttachment() override;

  static CString StaticIdentifier() { return L"TrencherAttachment"; }
  CString Identifier() const override;
  bool SlopeFixed() override;
  bool SingleEdge() override;
  // The radius from the first "Trencher" record, when there is one.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // The radius into the first "Trencher" record, its other elements kept.
  void BuildXML(CXMLMachineFile& file) override;
  // The three edge points a radius below the hub and the wheel's front and rear.
  void SetupPOIs() override;
  // The wheel's contact with the design; false when neither candidate point finds it.
  bool CalcControlData(CGeoSurfaceIterator* design) override;
  // The frame at the hub `point` on the implement heading, across at `crossSlope`, or without an
  // orientation adapter at the slope of the cross-slope sensor in use.
  void UpdateTrans(CGeoPoint& point, CString name, double mainSlope, double crossSlope, bool flag, double c,
                   double d) override;
  // Exactly -width/2 makes the left edge primary, +width/2 the right one, anything else the
  // middle (both control offsets back to 0).
  void SetElevControlOffsetFromMidPoint(double offset) override;
  // Poses the component chain from the antenna `name` at `position`, then the wheel hub at the
  // last component's attach point with that component's cross slope. Nothing without a component.
  virtual void PropogatePose(CGeoPoint& position, double heading, const CString& name);
  // Makes an adapter named "OrientationAdapter" on the cross axis of `sensor` the implement's
  // cross-slope sensor, deleting the one it replaces; null changes nothing.
  virtual void SetOrientationSensor(OrientationSensor* sensor);
  virtual double Radius();
  virtual void SetRadius(double radius);
  virtual void GetContactPoint(CGeoPoint& point);


  ImplementComponent* Component() const { return m_component; }

protected:
  // Choosing an edge point moves the steering offset too.
  bool EdgeSelectionSteers() const override;
  // The three edge points with their ahead and up values replaced; the wheel points stay.
  virtual void UpdatePOIs(double ahead, double up);

  ImplementComponent* m_component;
  SlopeFromOrientationAdapter* m_adapter = nullptr;
  double m_radius = 1.0;
  CGeoPoint m_contactPoint;

private:
  // The wheel point tangent to a design of main slope `slope`, in the implement frame.
  CGeoPoint TangentPoint(double slope);
  // The design's main slope along the heading below the wheel point `name`.
  double SlopeBelow(CGeoSurfaceIterator* design, const wchar_t* name);
};

class CuttingWheel : public TrencherAttachment {
public:
  CuttingWheel(ImplementComponent* component, CString name, CXMLMachineFile& file);
  ~CuttingWheel() override;

  static CString StaticIdentifier() { return L"CuttingWheel"; }
  CString Identifier() const override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
};

class AttachmentFactory {
public:
  using Creator = std::function<TrencherAttachment*(ImplementComponent*, CString, CXMLMachineFile&)>;

  // A later registration of the same name replaces the earlier one.
  static void AddType(const CString& type, Creator creator);
  // Withdraws a registration (a library that registered a type and is unloaded).
  static void RemoveType(const CString& type);
  // The creator of `type`, else of "StandardTrencher", else the first registered one; null when
  // there is none. The caller owns the result.
  static TrencherAttachment* CreateAttachment(const CString& type, ImplementComponent* component, CString name,
                                              CXMLMachineFile& file);

private:
  struct Less {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
  };
  static std::map<CString, Creator, Less>& Registry();
};
