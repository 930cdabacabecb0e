// Private address classes shared by the address and socket files.
#pragma once

#include <netinet/in.h>

#include <string>

#include "pmc/sock.h"

namespace lumo::pmc::detail {

class IpAddress final : public IPmcTransportAddress {
 public:
  explicit IpAddress(const sockaddr_in& address);
  void release() override { delete this; }
  NPmcSock::EAddressKind kind() const override { return NPmcSock::eIpAddress; }
  const char* network_text() const override { return text_.c_str(); }
  bool equals(const IPmcTransportAddress* other) const override;
  NPmcResult::ECode copy(IPmcTransportAddress** holder) const override;
  std::uint16_t port() const override { return ntohs(address_.sin_port); }
  const sockaddr_in& sockaddr() const { return address_; }

 private:
  ~IpAddress() = default;
  sockaddr_in address_;
  std::string text_;
};

class SendAddress final : public IPmcSendAddress {
 public:
  explicit SendAddress(const sockaddr_in& address) : address_(address) {}
  void release() override { delete this; }
  const sockaddr_in& sockaddr() const { return address_; }

 private:
  ~SendAddress() = default;
  sockaddr_in address_;
};

inline void SetCode(NPmcResult::ECode* code, NPmcResult::ECode value) {
  if (code != nullptr) *code = value;
}

}  // namespace lumo::pmc::detail
