// Shared helpers of the model database tests: placing files in the machine root,
// building small models with the encoder, and opening them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lumo/core/model_db.h"
#include "mkmodel.h"
#include "win32/testing.h"

namespace lumo::core::testing {

// Writes `bytes` at a Windows path inside the current machine root.
inline void WriteRootFile(const std::u16string& windowsPath, const std::vector<std::uint8_t>& bytes) {
  char host[1024] = {};
  ASSERT_GT(LumoHostPath(reinterpret_cast<LPCWSTR>(windowsPath.c_str()), host, sizeof(host)), 0u);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The smallest description the encoder takes, to which tests add what they need.
inline nlohmann::json MinimalModel() {
  return nlohmann::json{{"title", "test model"},
                        {"version", "test:1.0.0"},
                        {"modelName", "Test Printer"},
                        {"info", {{"maxCopies", 99}, {"colorClass", 2}}}};
}

// Encodes a description; fails the test when the encoder refuses it.
inline mkmodel::ModelFiles Encode(const nlohmann::json& description) {
  mkmodel::EncodeResult result = mkmodel::EncodeModel(description);
  EXPECT_TRUE(result.ok) << result.errorPath << ": " << result.errorMessage;
  return result.files;
}

// Writes the pair as C:\MODELS\TEST.DDD (and its linked file) and answers that path.
inline std::u16string InstallModel(const mkmodel::ModelFiles& files, const std::u16string& name = u"TEST.DDD") {
  std::u16string path = u"C:\\MODELS\\" + name;
  WriteRootFile(path, files.main);
  if (!files.linkedName.empty()) {
    WriteRootFile(u"C:\\MODELS\\" + std::u16string(files.linkedName.begin(), files.linkedName.end()), files.linked);
  }
  return path;
}

inline const WCHAR* W(const std::u16string& s) { return s.c_str(); }

inline std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// An open database that closes itself.
class OpenDatabase {
 public:
  OpenDatabase() = default;
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;
  ~OpenDatabase() { CloseModelDatabase(&db_); }
  ModelDbStatus Open(const std::u16string& path) { return OpenModelDatabase(&db_, path.c_str()); }
  ModelDatabase* get() { return &db_; }
  ModelDbReader* main() { return &db_.main; }
  ModelDbReader* linked() { return &db_.linked; }

 private:
  ModelDatabase db_{};
};

}  // namespace lumo::core::testing
