// mkmodel: builds a model database pair from its JSON description.
// Usage: mkmodel <description.json> <output .DDD>; the linked file is written beside it.
#include <fstream>
#include <iostream>

#include "mkmodel.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkmodel <description.json> <output.DDD>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "mkmodel: cannot read " << argv[1] << "\n";
    return 1;
  }
  nlohmann::json description;
  try {
    description = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    std::cerr << "mkmodel: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  lumo::mkmodel::EncodeResult result = lumo::mkmodel::EncodeModel(description);
  if (!result.ok) {
    std::cerr << "mkmodel: " << argv[1] << ": " << result.errorPath << ": " << result.errorMessage << "\n";
    return 1;
  }
  std::string error;
  if (!lumo::mkmodel::WriteModelFiles(result.files, argv[2], &error)) {
    std::cerr << "mkmodel: " << error << "\n";
    return 1;
  }
  return 0;
}
