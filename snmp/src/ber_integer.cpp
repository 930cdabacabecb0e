// Content of the BER integer types, checked against the widths SNMP allows.
#include "ber_stream.h"

namespace lumo::snmp::detail {

bool DecodeSigned(const std::uint8_t* content, std::uint32_t length, std::int32_t& value) {
  if (length > 4) return false;
  if (length == 0) {
    value = 0;
    return true;
  }
  std::uint32_t result = (content[0] & 0x80) != 0 ? 0xFFFFFFFFu : 0u;
  for (std::uint32_t i = 0; i < length; ++i) result = (result << 8) | content[i];
  value = static_cast<std::int32_t>(result);
  return true;
}

bool DecodeUnsigned32(const std::uint8_t* content, std::uint32_t length, std::uint32_t& value) {
  if (length > 5 || (length == 5 && content[0] != 0)) return false;
  if (length == 0) {
    value = 0;
    return true;
  }
  // Sign-extended from the first byte, as the agents that send short negative forms mean them.
  std::uint32_t result = (content[0] & 0x80) != 0 ? 0xFFFFFFFFu : 0u;
  for (std::uint32_t i = 0; i < length; ++i) result = (result << 8) | content[i];
  value = result;
  return true;
}

bool DecodeUnsigned64(const std::uint8_t* content, std::uint32_t length, std::uint64_t& value) {
  if (length > 9 || (length == 9 && content[0] != 0)) return false;
  std::uint64_t result = 0;
  for (std::uint32_t i = 0; i < length; ++i) result = (result << 8) | content[i];
  value = result;
  return true;
}

}  // namespace lumo::snmp::detail
