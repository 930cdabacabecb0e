#include "print_job.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>
#include <vector>

#include "job_settings.h"
#include "lumo/core/devmode.h"
#include "lumo/core/spooler_data.h"
#include "preview.h"
#include "print_text.h"
#include "sample_printer.h"
#include "test_page.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace lumo::print {
namespace {

constexpr char16_t kDocumentName[] = u"lumo test page";

struct PrinterCloser {
  void operator()(void* printer) const { ClosePrinter(printer); }
};
using PrinterHandle = std::unique_ptr<void, PrinterCloser>;

struct ModelCloser {
  void operator()(core::ModelDatabase* database) const { core::CloseAllocatedModelDatabase(database); }
};

// The settings of the job: the printer's default DEVMODE and its PrinterData, both whole.
struct JobSettings {
  alignas(8) std::array<BYTE, core::kDriverDevmodeSize> devmode{};
  alignas(8) std::array<BYTE, core::kPrinterDataSize> printerData{};
  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
  core::PrinterData* Data() { return reinterpret_cast<core::PrinterData*>(printerData.data()); }
};

std::string LastError() { return ErrorText(GetLastError()); }

bool ReadDefaultDevmode(HANDLE printer, JobSettings& settings, std::string* error) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
    *error = "cannot read the printer: " + LastError();
    return false;
  }
  const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  if (devmode == nullptr ||
      static_cast<std::size_t>(devmode->dmSize) + devmode->dmDriverExtra != core::kDriverDevmodeSize) {
    *error = "the printer holds no default settings of this driver";
    return false;
  }
  std::memcpy(settings.devmode.data(), devmode, core::kDriverDevmodeSize);
  return true;
}

// --set and --copies onto the job's settings; the printer's own settings are stored with it.
// kExitUsage for a value the setting refuses.
int ApplyJobSettings(HANDLE printer, const Options& options, JobSettings& settings, std::ostream& out,
                     std::string* error) {
  std::unique_ptr<core::ModelDatabase, ModelCloser> database(core::OpenModelDatabase(printer));
  if (database == nullptr) {
    *error = "cannot open the printer's model database: " + LastError();
    return kExitJobFailed;
  }
  if (!core::LoadPrinterData(printer, settings.Data(), database.get())) {
    *error = "cannot read the printer's settings";
    return kExitJobFailed;
  }
  std::vector<SettingRequest> requests = options.settings;
  if (options.copies) requests.push_back({kCopiesSetting, std::to_string(*options.copies)});
  std::vector<unsigned> printerHeld;
  for (const SettingRequest& request : requests) {
    bool held = false;
    if (!ApplySetting(database.get(), settings.Devmode(), settings.Data(), request, &held, error)) return kExitUsage;
    if (held) printerHeld.push_back(request.id);
  }
  if (printerHeld.empty()) return kExitPrinted;
  if (!StorePrinterData(printer, *settings.Data(), error)) return kExitJobFailed;
  for (unsigned id : printerHeld) {
    out << "setting " << id << " is a printer setting: stored with the printer\n";
  }
  return kExitPrinted;
}

// Prints the document's pages; the job id, or 0 with the reason in *error.
DWORD PrintDocument(const std::u16string& printerName, JobSettings& settings, const Options& options,
                    std::ostream& out, std::string* error) {
  const long pages = options.pages;
  HDC dc = CreateDCW(u"WINSPOOL", printerName.c_str(), nullptr, settings.Devmode());
  if (dc == nullptr) {
    *error = "cannot open the printer's device: " + LastError();
    return 0;
  }
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = kDocumentName;
  const int job = StartDocW(dc, &doc);
  if (job <= 0) {
    *error = "cannot start the document: " + LastError();
    DeleteDC(dc);
    return 0;
  }
  for (long page = 1; page <= pages; ++page) {
    if (StartPage(dc) <= 0) {
      *error = "cannot start page " + std::to_string(page) + ": " + LastError();
      AbortDoc(dc);
      DeleteDC(dc);
      return 0;
    }
    if (!DrawTestPage(dc, PrinterPageFrame(dc), page)) {
      *error = "cannot draw page " + std::to_string(page) + ": " + LastError();
      AbortDoc(dc);
      DeleteDC(dc);
      return 0;
    }
    if (EndPage(dc) <= 0) {
      *error = "cannot send page " + std::to_string(page) + ": " + LastError();
      AbortDoc(dc);
      DeleteDC(dc);
      return 0;
    }
    out << "page " << page << " of " << pages << std::endl;
  }
  if (EndDoc(dc) <= 0) {
    *error = "the job could not be finished: " + LastError();
    DeleteDC(dc);
    return 0;
  }
  if (!options.preview.empty() && !WritePreview(dc, pages, options.preview, options.previewDpi, error)) {
    *error = "the preview failed: " + *error;
    DeleteDC(dc);
    return 0;
  }
  if (!options.preview.empty()) {
    out << "preview: " << PreviewPagePath(options.preview, 1) << (pages > 1 ? " ..." : "") << std::endl;
  }
  DeleteDC(dc);
  return static_cast<DWORD>(job);
}

// Moves the job's file to `target`; a copy where a rename cannot cross file systems.
bool MoveJobFile(const std::filesystem::path& from, const std::filesystem::path& target, std::string* error) {
  std::error_code code;
  if (std::filesystem::equivalent(from, target, code)) return true;
  std::filesystem::rename(from, target, code);
  if (!code) return true;
  std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing, code);
  if (code) {
    *error = "cannot write " + target.string() + ": " + code.message();
    return false;
  }
  std::filesystem::remove(from, code);
  return true;
}

int Failed(std::ostream& err, const std::string& reason, int status = kExitJobFailed) {
  err << "lumoprint: " << reason << "\n";
  return status;
}

// What can be judged before the machine root is touched: ids, the output file's folder.
bool CheckCommand(const Options& options, std::filesystem::path* output, std::string* error) {
  for (const SettingRequest& request : options.settings) {
    if (!CheckSettingId(request.id, error)) return false;
  }
  if (options.output.empty()) return true;
  std::error_code code;
  *output = std::filesystem::absolute(options.output, code);
  if (code || output->filename().empty()) {
    *error = "-o: '" + options.output + "' is not a file name";
    return false;
  }
  if (!std::filesystem::is_directory(output->parent_path(), code)) {
    *error = "-o: the folder " + output->parent_path().string() + " does not exist";
    return false;
  }
  return true;
}

}  // namespace

int RunPrintJob(const Options& options, std::ostream& out, std::ostream& err) {
  std::string error;
  std::filesystem::path output;
  if (!CheckCommand(options, &output, &error)) return Failed(err, error, kExitUsage);
  if (!options.root.empty()) {
    std::error_code code;
    const std::filesystem::path root = std::filesystem::absolute(options.root, code);
    if (code) return Failed(err, "--root: '" + options.root + "' is not a usable directory", kExitUsage);
    LumoSetRoot(root.c_str());
  }

  SamplePrinterSetup setup;
  if (!options.printer.empty()) setup.printerName = options.printer;
  if (!InstallSamplePrinter(setup, &error)) return Failed(err, "cannot install the sample printer: " + error);

  // Printer settings are written to the printer itself, which takes the right to manage it.
  const SettingRequest* printerSetting = nullptr;
  for (const SettingRequest& request : options.settings) {
    if (IsPrinterSetting(request.id)) printerSetting = &request;
  }
  const bool needsAdminister = printerSetting != nullptr;
  std::u16string printerName = setup.printerName;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr,
                             static_cast<ACCESS_MASK>(needsAdminister ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE)};
  HANDLE rawPrinter = nullptr;
  if (!OpenPrinterW(printerName.data(), &rawPrinter, &defaults)) {
    if (needsAdminister && GetLastError() == ERROR_ACCESS_DENIED) {
      return Failed(err, "setting " + std::to_string(printerSetting->id) +
                             " is not a document setting: the printer holds it, and this user may not change the "
                             "printer",
                    kExitUsage);
    }
    return Failed(err, "cannot open the printer " + ToUtf8(printerName) + ": " + LastError());
  }
  PrinterHandle printer(rawPrinter);
  auto settings = std::make_unique<JobSettings>();
  if (!ReadDefaultDevmode(printer.get(), *settings, &error)) return Failed(err, error);
  if (const int status = ApplyJobSettings(printer.get(), options, *settings, out, &error); status != kExitPrinted) {
    return Failed(err, error, status);
  }

  const DWORD job = PrintDocument(printerName, *settings, options, out, &error);
  if (job == 0) return Failed(err, "the job failed: " + error);

  char jobPath[4096] = {};
  const size_t length = LumoSpoolerJobOutputPath(job, jobPath, sizeof jobPath);
  if (length == 0 || length >= sizeof jobPath) return Failed(err, "the spooler lost the job's file");
  std::filesystem::path written(jobPath);
  if (!output.empty()) {
    if (!MoveJobFile(written, output, &error)) return Failed(err, error);
    written = output;
  }
  std::error_code code;
  const auto bytes = std::filesystem::file_size(written, code);
  if (code) return Failed(err, "cannot read the job's file " + written.string() + ": " + code.message());
  out << "printed " << options.pages << (options.pages == 1 ? " page, " : " pages, ") << bytes << " bytes, to "
      << written.string() << std::endl;
  return kExitPrinted;
}

}  // namespace lumo::print
