// Fuzz target: a device font data block from arbitrary bytes, every code mapped.
#include <cstdint>
#include <cstring>
#include <vector>

#include "lumo/core/font_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that any read past the block is caught.
  std::vector<std::uint8_t> block(data, data + size);
  lumo::core::DeviceFontCodeMap map{};
  if (lumo::core::InitDeviceFontCodeMap(block.empty() ? nullptr : block.data(), &map,
                                        static_cast<DWORD>(block.size())) != 0) {
    return 0;
  }
  for (DWORD code = 0; code < 0x400; ++code) lumo::core::MapDeviceFontCode(&map, code);
  lumo::core::MapDeviceFontCode(&map, 0xFFFF);
  lumo::core::MapDeviceFontCode(&map, 0xFFFFFFFFu);
  return 0;
}
