// xldump: prints a PJL-framed PCL XL job stream as text, one operator per line, and
// reports where a stream is malformed.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "xl_stream_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xldump JOBFILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "xldump: cannot open %s\n", argv[1]);
    return 2;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto result = lumo::xl::ReadAndCheckJob(bytes);
  std::cout << lumo::xl::FormatJob(result.job);
  if (result.error) {
    std::fprintf(stderr, "xldump: %s: malformed at byte %zu (0x%zX): %s\n", argv[1], result.error->offset,
                 result.error->offset, result.error->reason.c_str());
    return 1;
  }
  return 0;
}
