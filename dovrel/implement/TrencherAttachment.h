// The trencher's digging attachments: TrencherAttachment, the implement at the end of a trencher's
// component chain (a wheel or drum of known radius), here with its identity, radius, contact
// point, points of interest, orientation adapter and persistence; CuttingWheel, the trencher's
// cutting wheel; and AttachmentFactory, which makes an attachment from its type name. The chain
// posing and the wheel's own contact search belong to the trencher machines and are not built
// here: until then an attachment takes the base implement's control data.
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
  // Makes an adapter named "OrientationAdapter" on the cross axis of `sensor` the implement's
  // cross-slope sensor, deleting the one it replaces; null changes nothing.
  virtual void SetOrientationSensor(OrientationSensor* sensor);
  virtual double Radius();
  virtual void SetRadius(double radius);
  virtual void GetContactPoint(CGeoPoint& point);

  ImplementComponent* Component() const { return m_component; }

protected:
  ImplementComponent* m_component;
  SlopeFromOrientationAdapter* m_adapter = nullptr;
  double m_radius = 1.0;
  CGeoPoint m_contactPoint;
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
