// The benchmarks' machine root and printers: one root for the whole program, made on first use,
// with each sample printer installed in it once.
#pragma once

#include <string>

namespace lumo::bench {

// Installs the sample printer `printerName` with the file port `port` (a Windows path; empty:
// the printer's default port) into the benchmarks' root unless it is there, and answers the
// host path of the port's folder made ready (empty for the default port). Aborts when it cannot:
// a benchmark without its printer would measure nothing.
std::string BenchPrinterPort(const std::u16string& printerName, const std::u16string& port);

}  // namespace lumo::bench
