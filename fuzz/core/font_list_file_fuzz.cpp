// Fuzz target: the font list file as the renderer reads it, from arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_root.h"
#include "lumo/core/font_support.h"
#include "lumo/core/tracked_memory.h"
#include "win32/testing.h"

namespace {

std::string fontListHostPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::UseTemporaryRoot();
  char host[1024] = {};
  if (LumoHostPath(u"C:\\WINDOWS\\system32\\Tkvrnfnt.tmp", host, sizeof(host)) == 0) std::abort();
  fontListHostPath = host;
  std::string dir = fontListHostPath.substr(0, fontListHostPath.rfind('/'));
  std::string command = "mkdir -p '" + dir + "'";
  if (std::system(command.c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(fontListHostPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  BYTE* names = lumo::core::ReadFontListFile(1);
  if (names != nullptr) {
    // Walk the names as the renderer does; the block ends with two zero bytes.
    const auto* text = reinterpret_cast<const char16_t*>(names);
    std::size_t count = (size - 4) / 2;
    for (std::size_t i = 0; i < count && text[i] != 0;) {
      while (i < count && text[i] != 0) ++i;
      ++i;
    }
    lumo::core::TrackedFree(names);
  }
  return 0;
}
