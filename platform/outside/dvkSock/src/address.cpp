// IP and IPX transport addresses and the send form of an address.
#include <arpa/inet.h>

#include <cctype>
#include <cstring>
#include <new>

#include "address.h"

namespace lumo::pmc::detail {
namespace {

class IpxAddress final : public IPmcTransportAddress {
 public:
  IpxAddress(std::string network, std::string node, std::uint16_t socket_number)
      : network_(std::move(network)), node_(std::move(node)), socket_(socket_number) {}
  void release() override { delete this; }
  NPmcSock::EAddressKind kind() const override { return NPmcSock::eIpxAddress; }
  const char* network_text() const override { return network_.c_str(); }
  bool equals(const IPmcTransportAddress* other) const override {
    if (other == nullptr || other->kind() != NPmcSock::eIpxAddress) return false;
    auto* ipx = static_cast<const IpxAddress*>(other);
    return ipx->network_ == network_ && ipx->node_ == node_ && ipx->socket_ == socket_;
  }
  NPmcResult::ECode copy(IPmcTransportAddress** holder) const override {
    if (holder == nullptr) return NPmcResult::eBadArgument;
    *holder = nullptr;
    try {
      *holder = new IpxAddress(network_, node_, socket_);
    } catch (const std::bad_alloc&) {
      return NPmcResult::eOutOfMemory;
    }
    return NPmcResult::eSuccess;
  }
  std::uint16_t port() const override { return socket_; }

 private:
  ~IpxAddress() = default;
  std::string network_;
  std::string node_;
  std::uint16_t socket_;
};

bool IsHex(const char* text, std::size_t digits) {
  if (text == nullptr || std::strlen(text) != digits) return false;
  for (std::size_t i = 0; i < digits; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

IpAddress::IpAddress(const sockaddr_in& address) : address_(address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address_.sin_addr, text, sizeof text);
  text_ = text;
}

bool IpAddress::equals(const IPmcTransportAddress* other) const {
  if (other == nullptr || other->kind() != NPmcSock::eIpAddress) return false;
  const sockaddr_in& them = static_cast<const IpAddress*>(other)->address_;
  return them.sin_addr.s_addr == address_.sin_addr.s_addr && them.sin_port == address_.sin_port;
}

NPmcResult::ECode IpAddress::copy(IPmcTransportAddress** holder) const {
  if (holder == nullptr) return NPmcResult::eBadArgument;
  *holder = nullptr;
  try {
    *holder = new IpAddress(address_);
  } catch (const std::bad_alloc&) {
    return NPmcResult::eOutOfMemory;
  }
  return NPmcResult::eSuccess;
}

}  // namespace lumo::pmc::detail

using namespace lumo::pmc::detail;

extern "C" IPmcTransportAddress* pmc_create_ip_address(const char* host, std::uint16_t port,
                                                       NPmcResult::ECode* code) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (host == nullptr || inet_pton(AF_INET, host, &address.sin_addr) != 1) {
    SetCode(code, NPmcResult::eBadArgument);
    return nullptr;
  }
  IPmcTransportAddress* result = nullptr;
  try {
    result = new IpAddress(address);
  } catch (const std::bad_alloc&) {
  }
  SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}

extern "C" IPmcTransportAddress* pmc_create_ipx_address(const char* network, const char* node,
                                                        std::uint16_t socket_number, NPmcResult::ECode* code) {
  if (!IsHex(network, 8) || !IsHex(node, 12)) {
    SetCode(code, NPmcResult::eBadArgument);
    return nullptr;
  }
  IPmcTransportAddress* result = nullptr;
  try {
    result = new IpxAddress(network, node, socket_number);
  } catch (const std::bad_alloc&) {
  }
  SetCode(code, result != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
  return result;
}

extern "C" NPmcResult::ECode pmc_sock_make_send_address(const IPmcTransportAddress* address,
                                                        IPmcSendAddress** send_address) {
  if (address == nullptr || send_address == nullptr) return NPmcResult::eBadArgument;
  *send_address = nullptr;
  if (address->kind() != NPmcSock::eIpAddress) return NPmcResult::eNotSupported;
  *send_address = new (std::nothrow) SendAddress(static_cast<const IpAddress*>(address)->sockaddr());
  return *send_address != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory;
}
