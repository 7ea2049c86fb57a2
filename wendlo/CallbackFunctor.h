// A callback target: one virtual operation, Invoke(argument). CallbackFunctorTarget binds it to
// a member operation of an owner; without an owner Invoke does nothing.
#pragma once

template <class Arg> class CallbackFunctorBase {
public:
  virtual void Invoke(Arg argument) = 0;
  virtual ~CallbackFunctorBase() = default;
};

template <class Owner, class Arg> class CallbackFunctorTarget : public CallbackFunctorBase<Arg> {
public:
  using Operation = void (Owner::*)(Arg);
  CallbackFunctorTarget() = default;
  CallbackFunctorTarget(Owner* owner, Operation operation) : m_owner(owner), m_operation(operation) {}
  void Bind(Owner* owner, Operation operation)
  {
    m_owner = owner;
    m_operation = operation;
  }
  void Invoke(Arg argument) override
  {
    if (m_owner && m_operation)
      (m_owner->*m_operation)(argument);
  }

private:
  Owner* m_owner = nullptr;
  Operation m_operation = nullptr;
};

// The targets the site-client manager calls take the notification's 32-bit value.
using CallbackTarget = CallbackFunctorBase<unsigned int>;
