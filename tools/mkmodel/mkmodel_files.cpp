// Writing a built model database pair to disk.
#include <fstream>

#include "mkmodel.h"

namespace lumo::mkmodel {
namespace {

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    if (error != nullptr) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool WriteModelFiles(const ModelFiles& files, const std::filesystem::path& mainPath, std::string* error) {
  if (!WriteFile(mainPath, files.main, error)) return false;
  if (files.linkedName.empty()) return true;
  return WriteFile(mainPath.parent_path() / files.linkedName, files.linked, error);
}

}  // namespace lumo::mkmodel
