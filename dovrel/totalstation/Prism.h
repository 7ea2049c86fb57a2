// CPrism: the reflector on the machine, with its constant in metres (the distance the instrument
// adds to what it measures to that prism). A prism names itself "Prism"; a kind of reflector of
// its own overrides the identifier and the constant's accessors.
#pragma once

#include "platform/base/String.h"

#include <atomic>

class CPrism {
public:
  explicit CPrism(double constant) : m_constant(constant) {}
  CPrism(const CPrism& other) : m_constant(other.Constant()) {}
  CPrism& operator=(const CPrism& other)
  {
    SetConstant(other.Constant());
    return *this;
  }
  virtual ~CPrism() = default;

  static CString StaticIdentifier() { return L"Prism"; }
  virtual CString Identifier() const { return StaticIdentifier(); }
  virtual void SetConstant(double constant) { m_constant.store(constant); }
  virtual double Constant() const { return m_constant.load(); }

private:
  std::atomic<double> m_constant;
};
