// The typed notification of the hub sensors: an event holds an ordered list of observer records
// that it owns and calls them, in list order, under its own lock. An observer record binds one
// object and one of its member operations; the event keeps its own copy of a record given to
// Attach, never two equal ones, and Detach removes every equal one.
//
// Attach and Detach take the event's lock, which Fire holds while it calls the observers: once
// Detach has returned, the detached observer is not running and will not be called again. An
// observer may attach or detach on the event that is calling it; the record that runs stays alive
// until the notification is over.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

class EventBase {
public:
  virtual ~EventBase() = default;
};

template <class T> class BaseObserver1 {
public:
  virtual ~BaseObserver1() = default;
  virtual void Notify(T& value) = 0;
  // A new copy on the heap.
  virtual BaseObserver1* Clone() const = 0;
  // Of the same concrete kind and bound to the same object.
  virtual bool IsSameObject(const BaseObserver1* other) const = 0;
  // Of the same concrete kind, bound to the same object and to the same member operation.
  virtual bool Equals(const BaseObserver1* other) const = 0;
};

template <class C, class T> class Observer1 : public BaseObserver1<T> {
public:
  using Method = void (C::*)(T&);

  Observer1(C* object, Method method) : m_object(object), m_method(method) {}

  void Notify(T& value) override { (m_object->*m_method)(value); }
  BaseObserver1<T>* Clone() const override { return new Observer1(*this); }
  bool IsSameObject(const BaseObserver1<T>* other) const override
  {
    const auto* same = Same(other);
    return same && same->m_object == m_object;
  }
  bool Equals(const BaseObserver1<T>* other) const override
  {
    const auto* same = Same(other);
    return same && same->m_object == m_object && same->m_method == m_method;
  }

private:
  static const Observer1* Same(const BaseObserver1<T>* other)
  {
    // Only an observer of exactly this kind compares: a derived kind is another kind.
    if (!other || typeid(*other) != typeid(Observer1))
      return nullptr;
    return static_cast<const Observer1*>(other);
  }

  C* m_object;
  Method m_method;
};

template <class T> class Event1 : public EventBase {
public:
  Event1() = default;
  Event1(const Event1&) = delete;
  Event1& operator=(const Event1&) = delete;

  // Appends a copy of `observer` unless an equal one is in the list already.
  void Attach(const BaseObserver1<T>& observer)
  {
    std::lock_guard hold(m_lock);
    if (std::any_of(m_observers.begin(), m_observers.end(),
                    [&](const auto& o) { return o->Equals(&observer); }))
      return;
    m_observers.emplace_back(observer.Clone());
  }

  // Removes every observer equal to `observer`, keeping the order of the others.
  void Detach(const BaseObserver1<T>& observer)
  {
    std::lock_guard hold(m_lock);
    std::erase_if(m_observers, [&](const auto& o) { return o->Equals(&observer); });
  }

  bool HasHandlers() const
  {
    std::lock_guard hold(m_lock);
    return !m_observers.empty();
  }

  std::size_t HandlerCount() const
  {
    std::lock_guard hold(m_lock);
    return m_observers.size();
  }

  // Calls every observer with `value`, in list order, under the event's lock.
  void Fire(const T& value)
  {
    std::lock_guard hold(m_lock);
    // The observers called are those of the list when the notification starts; each is kept alive
    // while it runs even if it is detached meanwhile.
    const std::vector<std::shared_ptr<BaseObserver1<T>>> observers = m_observers;
    for (const auto& observer : observers) {
      T argument = value;
      observer->Notify(argument);
    }
  }

private:
  mutable std::recursive_mutex m_lock;
  std::vector<std::shared_ptr<BaseObserver1<T>>> m_observers;
};
