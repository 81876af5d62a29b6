/*
 * Keeps each request in memory instead of acting on it, and the accessors outside the platform
 * interface let a caller read back what was asked for.
 */
#pragma once
// The headless device: records opened addresses and the sleep timeout.

#include <string>
#include <vector>

#include "platform/device.h"

namespace runtime {

class HeadlessDevice final : public platform::Device {
 public:
  explicit HeadlessDevice(std::string application_identifier) : app_id_(std::move(application_identifier)) {}
  // Stores its own copy, since a string_view does not keep its characters alive.
  void open_address(std::string_view address) override { opened_.emplace_back(address); }
  std::string application_identifier() const override { return app_id_; }
  void set_sleep_timeout(int seconds) override { sleep_timeout_ = seconds; }

  const std::vector<std::string>& opened_addresses() const { return opened_; }
  int sleep_timeout() const { return sleep_timeout_; }

 private:
  std::string app_id_;
  std::vector<std::string> opened_;
  int sleep_timeout_ = 30;
};

}  // namespace runtime
