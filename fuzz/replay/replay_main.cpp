// Replays a fuzz target's corpus without libFuzzer: every file goes once through the
// target's LLVMFuzzerTestOneInput, so that an input that once crashed it stays fixed.
//
// Usage: <target> [file or folder ...]. Without arguments the target's committed corpus
// (and any seeds the build generates for it) is replayed. Each input is named on stderr
// before it runs, so a sanitizer report that ends the program follows the file that caused it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional in a target, as under libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

#ifndef LUMO_FUZZ_CORPUS
#define LUMO_FUZZ_CORPUS ""
#endif
// The build's corpus paths for this target, separated by '|'.
constexpr std::string_view kDefaultCorpus = LUMO_FUZZ_CORPUS;

std::vector<std::string> DefaultCorpus() {
  std::vector<std::string> paths;
  std::string_view rest = kDefaultCorpus;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    if (bar != 0) paths.emplace_back(rest.substr(0, bar));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return paths;
}

// The files of a path: the path itself, or a folder's regular files in name order (the order
// of a run must not depend on the file system).
bool CollectInputs(const fs::path& path, std::vector<fs::path>* inputs) {
  std::error_code error;
  if (fs::is_regular_file(path, error)) {
    inputs->push_back(path);
    return true;
  }
  if (!fs::is_directory(path, error)) {
    std::fprintf(stderr, "replay: %s: no such file or folder\n", path.c_str());
    return false;
  }
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  if (error) {
    std::fprintf(stderr, "replay: %s: %s\n", path.c_str(), error.message().c_str());
    return false;
  }
  std::sort(files.begin(), files.end());
  inputs->insert(inputs->end(), files.begin(), files.end());
  return true;
}

// A heap block of exactly the input's size, as libFuzzer hands it over, so that a read one
// byte past the input is caught.
bool RunOne(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: %s: cannot be read\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), data.get());
  std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
  std::fflush(stderr);
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths(argv + 1, argv + argc);
  if (paths.empty()) paths = DefaultCorpus();
  if (paths.empty()) {
    std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs;
  bool ok = true;
  for (const std::string& path : paths) ok = CollectInputs(path, &inputs) && ok;
  // A replay that finds nothing to run would pass without testing anything.
  if (!ok || inputs.empty()) {
    if (inputs.empty()) std::fprintf(stderr, "replay: no inputs\n");
    return 1;
  }
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  for (const fs::path& file : inputs) ok = RunOne(file) && ok;
  std::fprintf(stderr, "replay: %zu inputs%s\n", inputs.size(), ok ? "" : ", some could not be read");
  return ok ? 0 : 1;
}
