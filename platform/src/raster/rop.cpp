// Raster operations: the 16 binary mixes of pen and destination and the 256 ternary ones of
// pattern, source and destination, both read bit by bit from their truth tables.
#include "raster/raster.h"

namespace lumo::platform::raster {

std::uint32_t Rop2(int rop2, std::uint32_t dst, std::uint32_t pen) {
  // R2 code n has the truth table n - 1 over (pen, destination): bit (2P + D) is the result.
  if (rop2 < 1 || rop2 > 16) rop2 = 13;
  const unsigned table = static_cast<unsigned>(rop2 - 1);
  std::uint32_t out = 0;
  for (unsigned index = 0; index < 4; ++index) {
    if (((table >> index) & 1) == 0) continue;
    const std::uint32_t p = (index & 2) ? pen : ~pen;
    const std::uint32_t d = (index & 1) ? dst : ~dst;
    out |= p & d;
  }
  return out;
}

std::uint32_t Rop3(std::uint8_t rop3, std::uint32_t dst, std::uint32_t src, std::uint32_t pat) {
  // Bit (4P + 2S + D) of the code is the result for those operand bits.
  std::uint32_t out = 0;
  for (unsigned index = 0; index < 8; ++index) {
    if (((rop3 >> index) & 1) == 0) continue;
    const std::uint32_t p = (index & 4) ? pat : ~pat;
    const std::uint32_t s = (index & 2) ? src : ~src;
    const std::uint32_t d = (index & 1) ? dst : ~dst;
    out |= p & s & d;
  }
  return out;
}

}  // namespace lumo::platform::raster
