// Helper of the registry and data protection tests: does its work in a machine root from a
// separate process, so that tests can run several at once.
//   registry_writer <root> values <prefix> <count>   sets <count> values in one shared key and
//                                                    creates ten shared subkeys; prints how many
//                                                    of those it created
//   registry_writer <root> protect <text>            prints the machine-scope protected text of an
//                                                    ASCII text, one code unit per number
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/security.h"
#include "win32/testing.h"

namespace {

// Arguments and outputs here are ASCII or UTF-16 code units printed as numbers.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

int Values(const char* prefix, int count) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Lumo\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr);
  if (rc != ERROR_SUCCESS) {
    std::printf("create failed %ld\n", static_cast<long>(rc));
    return 1;
  }
  int created = 0;
  for (int i = 0; i < count; ++i) {
    std::u16string name = Widen(std::string(prefix) + std::to_string(i));
    DWORD data = static_cast<DWORD>(i);
    rc = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    if (rc != ERROR_SUCCESS) {
      std::printf("set failed %ld\n", static_cast<long>(rc));
      return 1;
    }
    if (i % 10 == 0) {
      std::u16string sub = u"Common" + Widen(std::to_string(i / 10 % 10));
      HKEY child = nullptr;
      DWORD disposition = 0;
      rc = RegCreateKeyExW(key, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, &disposition);
      if (rc != ERROR_SUCCESS) {
        std::printf("subkey failed %ld\n", static_cast<long>(rc));
        return 1;
      }
      if (disposition == REG_CREATED_NEW_KEY) ++created;
      RegCloseKey(child);
    }
  }
  RegCloseKey(key);
  std::printf("%d\n", created);
  return 0;
}

int Protect(const char* text) {
  std::u16string clear = Widen(text);
  WCHAR out[64] = {};
  DWORD written = 0;
  if (!LumoProtectText(clear.c_str(), CRYPTPROTECT_LOCAL_MACHINE, out, 64, &written)) {
    std::printf("protect failed %lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  for (DWORD i = 0; i < written; ++i) std::printf("%s%u", i == 0 ? "" : " ", static_cast<unsigned>(out[i]));
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: registry_writer <root> values <prefix> <count> | protect <text>\n");
    return 2;
  }
  LumoSetRoot(argv[1]);
  int result = 2;
  if (std::strcmp(argv[2], "values") == 0 && argc == 5) result = Values(argv[3], std::atoi(argv[4]));
  if (std::strcmp(argv[2], "protect") == 0 && argc == 4) result = Protect(argv[3]);
  std::fflush(stdout);
  return result;
}
