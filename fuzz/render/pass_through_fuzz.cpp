// The pass-through escape's input is an application's buffer: any bytes at all. The reader must
// stay inside them, and whatever JPEG bytes it finds the scan must stay inside those.
#include <cstdint>
#include <vector>

#include "escape/pass_through_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that a read past it is a read past an allocation.
  const std::vector<BYTE> input(data, data + size);
  const auto length = static_cast<DWORD>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
  lumo::render::PassThroughChunk chunk;
  if (lumo::render::ReadPassThroughChunk(input.empty() ? nullptr : input.data(), length, &chunk) ==
          lumo::render::PassThroughRead::kOk &&
      chunk.jpeg != nullptr) {
    int components = 0;
    lumo::render::JpegScan(chunk.jpeg, chunk.chunkBytes, &components);
  }
  // The whole input as JPEG bytes.
  int components = 0;
  lumo::render::JpegScan(input.empty() ? nullptr : input.data(), input.size(), &components);
  return 0;
}
