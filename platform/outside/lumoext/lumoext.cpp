// The local IPv4 address: the host's first non-loopback interface address, or a test's choice.
#include "lumoext.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

std::mutex g_mutex;
std::optional<std::array<BYTE, 4>> g_override;

std::array<BYTE, 4> HostAddress() {
  std::array<BYTE, 4> result{127, 0, 0, 1};
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return result;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    sockaddr_in address;
    std::memcpy(&address, entry->ifa_addr, sizeof(address));
    const std::uint32_t host = ntohl(address.sin_addr.s_addr);
    if ((host >> 24) == 127) continue;
    // Network order is first byte first.
    std::memcpy(result.data(), &address.sin_addr.s_addr, 4);
    break;
  }
  freeifaddrs(list);
  return result;
}

}  // namespace

LUMO_API int WINAPI LumoExtGetLocalAddress(BYTE* address, DWORD request) {
  if (address == nullptr || request != LUMOEXT_REQUEST_IPV4) return -1;
  std::array<BYTE, 4> value;
  {
    std::lock_guard lock(g_mutex);
    value = g_override.has_value() ? *g_override : HostAddress();
  }
  std::memcpy(address, value.data(), value.size());
  return 0;
}

LUMO_API void LumoExtSetLocalAddress(const BYTE* address) {
  std::lock_guard lock(g_mutex);
  if (address == nullptr) {
    g_override.reset();
  } else {
    g_override = std::array<BYTE, 4>{address[0], address[1], address[2], address[3]};
  }
}

LUMO_API const char* lumo_ordinal_name(WORD ordinal);
LUMO_API const char* lumo_ordinal_name(WORD ordinal) { return ordinal == 1 ? "LumoExtGetLocalAddress" : nullptr; }
