// lumoprint: prints a document through the lumo driver into a file (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "options.h"
#include "print_job.h"
#include "sample_printer.h"

int main(int argc, char** argv) {
  using namespace lumo::print;
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::cerr << "lumoprint: " << error << "\n";
    return kExitUsage;
  }
  if (options.help) {
    std::cout << HelpText(SampleModelMaxCopies());
    return kExitPrinted;
  }
  return RunPrintJob(options, std::cout, std::cerr);
}
