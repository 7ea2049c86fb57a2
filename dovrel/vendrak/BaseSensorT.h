// The template that joins the factory's half of a hub sensor (CSensor) with one consumer
// interface (`Sensor`, a CSensorInterface): it registers a `DataMessage` under the data message id
// `Id`, reports the capability mask `Mask` in place of the listed one, and answers the
// interface's identity slots from the factory's half. Asking whether the sensor is online counts
// as a use. The concrete sensors add only the handling of their messages.
#pragma once

#include "dovrel/vendrak/BaseMessage.h"
#include "dovrel/vendrak/Sensor.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vendrak::sensor {

template <class Sensor, class DataMessage, std::uint64_t Mask, std::uint16_t Id>
class CBaseSensorT : public vendrak::CSensor, public Sensor {
public:
  static constexpr std::uint16_t kDataMessageId = Id;
  static constexpr std::uint64_t kMask = Mask;

  CBaseSensorT(CSensorFactory* factory, const SensorInfo& info) : vendrak::CSensor(factory, info)
  {
    SetCaps(Mask);
    RegisterDataMessage(Id, std::make_unique<DataMessage>());
  }

  std::uint8_t GetSensorID() const override { return Uid(); }
  std::uint64_t GetCaps() const override { return Caps(); }
  const std::string& GetName() const override { return Name(); }
  const std::string& GetType() const override { return Type(); }
  bool IsOnline() override
  {
    MarkInUse();
    return Online();
  }
  void SetSensorInUse() override { MarkInUse(); }

protected:
  void OnOnlineChanged(bool online) override { this->NotifyOnline(online); }
  bool HasListeners() const override { return this->HasInterfaceListeners(); }

  // The message of the template's id, or null for a message of another id.
  static DataMessage* OfOwnId(BaseDataMessage& message)
  {
    return message.GetMessageID() == Id ? dynamic_cast<DataMessage*>(&message) : nullptr;
  }

  // The common handling of the template's message: when it is newer than the last one taken,
  // `store` copies its values under `lock` (the interface lock, or a lock of the sensor's own);
  // the notification follows once the lock is released.
  template <class Lock, class Store>
  void TakeNewerMessage(BaseDataMessage& message, Lock& lock, Store&& store)
  {
    DataMessage* taken = OfOwnId(message);
    if (!taken)
      return;
    {
      std::lock_guard hold(lock);
      if (!this->TakeNewer(taken->GetTimestamp()))
        return;
      store(*taken);
    }
    this->NotifyData();
  }
  template <class Store> void TakeNewerMessage(BaseDataMessage& message, Store&& store)
  {
    TakeNewerMessage(message, this->InterfaceLock(), store);
  }
};

// The enable slots of a sensor that consumers switch on and off on the hub: the wish is kept as
// the desired enable state and sent at once; ClearEnabled forgets it.
template <class Base> class EnableWishT : public Base {
public:
  using Base::Base;
  void SetEnabled(bool enabled) override { this->WishEnabled(enabled); }
  void ClearEnabled() override { this->SetDesiredEnableState(vendrak::CSensor::NoWish); }
  bool IsEnabled() override { return this->DesiredEnableState() == vendrak::CSensor::WantEnabled; }
};

} // namespace vendrak::sensor
