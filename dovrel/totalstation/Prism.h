// CPrism: the reflector on the machine, with its constant in metres (the distance the instrument
// adds to what it measures to that prism).
#pragma once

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
  void SetConstant(double constant) { m_constant.store(constant); }
  double Constant() const { return m_constant.load(); }

private:
  std::atomic<double> m_constant;
};
