// A fresh machine root for a fuzz target's process, removed again when the process ends, so
// that replaying corpora in every test run leaves nothing behind in /tmp.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "win32/testing.h"

namespace lumo::fuzz {

// Makes the root, points the platform at it and returns its host path; aborts when it cannot,
// as a target that runs without its root would test nothing.
inline const std::string& UseTemporaryRoot() {
  struct Root {
    std::string path;
    Root() {
      std::string pattern = (std::filesystem::temp_directory_path() / "lumo-fuzz-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Root() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static Root root;
  LumoSetRoot(root.path.c_str());
  return root.path;
}

// The committed protected values were sealed under this machine key; a root that holds it
// opens them, so a replay reaches the code behind the authentication, not only the refusal.
inline constexpr std::string_view kCorpusMachineKey = "lumo fuzz corpus key, not secret";
static_assert(kCorpusMachineKey.size() == 32);

inline void UseCorpusMachineKey(const std::string& root) {
  const std::filesystem::path path = std::filesystem::path(root) / "machine.key";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(kCorpusMachineKey.data(), static_cast<std::streamsize>(kCorpusMachineKey.size()));
    if (!out) std::abort();
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace lumo::fuzz
