// Fixed-offset fields of the desktop's records and requests.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace lumo::platform::detail {

// The caller has sized `out` and checked `bytes` to hold the field.
template <typename T>
void Put(std::vector<std::uint8_t>& out, std::size_t offset, T value) {
  std::memcpy(out.data() + offset, &value, sizeof value);
}

template <typename T>
T Get(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

}  // namespace lumo::platform::detail
