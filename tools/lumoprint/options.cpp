#include "options.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>

#include "emf_pages.h"
#include "preview.h"
#include "print_text.h"

namespace lumo::print {
namespace {

// A whole decimal number within [minimum, maximum].
bool ParseNumber(const std::string& text, long minimum, long maximum, long* value) {
  if (text.empty() || text.size() > 18) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-' && text.size() > 1)) return false;
  }
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || parsed < minimum || parsed > maximum) return false;
  *value = static_cast<long>(parsed);
  return true;
}

// A network port of the kind --port takes: "IP_" and a dotted IPv4 address.
bool IsNetworkPort(const std::string& port) {
  in_addr parsed{};
  return port.rfind("IP_", 0) == 0 && inet_pton(AF_INET, port.c_str() + 3, &parsed) == 1;
}

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

bool ParseSetting(const std::string& text, Options* options, std::string* error) {
  const auto equals = text.find('=');
  // The value is not repeated: it may be a password.
  if (equals == std::string::npos) return Fail(error, "--set wants ID=VALUE");
  long id = 0;
  if (!ParseNumber(text.substr(0, equals), 1, 65535, &id)) {
    return Fail(error, "--set: '" + Printable(text.substr(0, equals)) + "' is not a setting id");
  }
  options->settings.push_back({static_cast<unsigned>(id), text.substr(equals + 1)});
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options->help = true;
      continue;
    }
    if (argument == "--capabilities") {
      options->capabilities = true;
      continue;
    }
    if (argument == "--detect-options") {
      options->detectOptions = true;
      continue;
    }
    if (argument == "-" || argument.empty() || argument[0] != '-') {
      options->documents.push_back(argument);
      continue;
    }
    // Every other option takes a value, either as the next argument or after '='.
    std::string name = argument, value;
    bool hasValue = false;
    if (argument.rfind("--", 0) == 0) {
      if (const auto equals = argument.find('='); equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
        hasValue = true;
      }
    }
    const bool known = name == "--set" || name == "--copies" || name == "--pages" || name == "--printer" ||
                       name == "--root" || name == "-o" || name == "--output" || name == "--preview" ||
                       name == "--preview-dpi" || name == "--document-name" || name == "--sheets" ||
                       name == "--port";
    if (!known) return Fail(error, "unknown option '" + Printable(argument) + "' (see --help)");
    if (!hasValue) {
      if (i + 1 >= arguments.size()) return Fail(error, name + " needs a value");
      value = arguments[++i];
    }
    if (name == "--set") {
      if (!ParseSetting(value, options, error)) return false;
    } else if (name == "--copies") {
      long copies = 0;
      // The printer's model sets the real limit; it is checked once the printer is known.
      if (!ParseNumber(value, 1, kMaxCopies, &copies)) {
        return Fail(error, "--copies wants a number from 1 to the printer's limit, not '" + Printable(value) + "'");
      }
      options->copies = copies;
    } else if (name == "--pages") {
      if (!ParseNumber(value, 1, kMaxPages, &options->pages)) {
        return Fail(error, "--pages wants a number from 1 to " + std::to_string(kMaxPages) + ", not '" +
                               Printable(value) + "'");
      }
    } else if (name == "--printer") {
      if (value.empty()) return Fail(error, "--printer needs a name");
      if (!IsUtf8(value)) return Fail(error, "--printer: '" + Printable(value) + "' is not UTF-8 text");
      options->printer = FromUtf8(value);
    } else if (name == "--document-name") {
      if (value.empty()) return Fail(error, "--document-name needs a name");
      if (!IsUtf8(value)) return Fail(error, "--document-name: '" + Printable(value) + "' is not UTF-8 text");
      std::u16string name16 = FromUtf8(value);
      if (name16.size() > kMaxDocumentName) {
        return Fail(error, "--document-name: a name of at most " + std::to_string(kMaxDocumentName) +
                               " characters, not " + std::to_string(name16.size()));
      }
      options->documentName = std::move(name16);
    } else if (name == "--preview") {
      if (value.empty()) return Fail(error, "--preview needs a file name");
      options->preview = value;
    } else if (name == "--preview-dpi") {
      long dpi = 0;
      if (!ParseNumber(value, kMinPreviewDpi, kMaxPreviewDpi, &dpi)) {
        return Fail(error, "--preview-dpi wants a number from " + std::to_string(kMinPreviewDpi) + " to " +
                               std::to_string(kMaxPreviewDpi) + ", not '" + Printable(value) + "'");
      }
      options->previewDpi = static_cast<int>(dpi);
    } else if (name == "--sheets") {
      if (value.empty()) return Fail(error, "--sheets needs a folder");
      options->sheets = value;
    } else if (name == "--port") {
      if (!IsNetworkPort(value)) {
        return Fail(error, "--port wants a network port IP_a.b.c.d, not '" + Printable(value) + "'");
      }
      options->port = FromUtf8(value);
    } else if (name == "--root") {
      if (value.empty()) return Fail(error, "--root needs a directory");
      options->root = value;
    } else {
      if (value.empty()) return Fail(error, "-o needs a file name");
      options->output = value;
    }
  }
  if (!options->port.empty() && !options->detectOptions) return Fail(error, "--port goes with --detect-options");
  return true;
}

std::string HelpText(unsigned maxCopies) {
  return "Usage: lumoprint [options] [FILE.emf ... | -]\n"
         "Prints a document through the lumo printer driver and writes the job stream (PJL and\n"
         "PCL XL) to a file. On first use it installs the sample printer into the machine root.\n"
         "\n"
         "Each page is the test page, drawn through GDI: odd pages show lines, curves, fills,\n"
         "hatches, patterns, clipping, images, ROP2 modes, a grey ramp and colour patches; even\n"
         "pages show text in several faces, styles, sizes, turns and colours, and Japanese.\n"
         "Given enhanced metafiles (EMF), each file is one page instead, in order, played as the print\n"
         "system plays an application's spooled pages; '-' reads one file name a line from the\n"
         "standard input. A page's paper is its file's frame unless --set chooses the paper\n"
         "(settings 8, 9, 10 or 19). Each must be a file (not a folder, a device or a FIFO) of at\n"
         "most " + std::to_string(kMaxMetafileBytes >> 20) + " MiB, as its header states; nothing past that size is read.\n"
         "All are checked before the job starts and each is read again for its page: one changed\n"
         "in between fails the job.\n"
         "\n"
         "Options:\n"
         "  --set ID=VALUE   set a driver setting by its id for this job (repeatable); a number,\n"
         "                   or text for a text setting. Settings the printer holds (not the\n"
         "                   document) are stored with the printer. A stamp: 358=TEXT prints\n"
         "                   TEXT over every page (361 size in tenths of a point, 363 angle,\n"
         "                   369 colour as 0xBBGGRR, 355 frame 1 circle or 2 square).\n"
         "  --copies N       copies of the document, from 1 to the limit of the printer's model\n"
         "                   (" + (maxCopies != 0 ? std::to_string(maxCopies) : std::string("unknown")) +
         " for the sample printer)\n"
         "  --pages N        pages in the document (default 1); each page shows its number, so\n"
         "                   that layouts can be seen on a real multi-page job\n"
         "  --document-name NAME  the document's name, as the banner sheet and the PJL job\n"
         "                   name show it (default \"lumo test page\")\n"
         "  --printer NAME   the printer to print on (default: the sample printer; a printer\n"
         "                   that does not exist is installed as a sample printer)\n"
         "  --root DIR       the machine root (default: $LUMO_ROOT, else ~/.local/share/lumo)\n"
         "  -o FILE          print to this file instead of the printer's port (the port is a file\n"
         "                   in the root); the file is replaced only once the job has printed.\n"
         "                   A symbolic link is followed to the file it names, as cp follows one\n"
         "                   (a link to nothing is refused); a character device or a FIFO gets\n"
         "                   the whole job written to it, and is never replaced; a folder, a block\n"
         "                   device or a socket is refused\n"
         "  --preview FILE   also draw the document through the platform's raster into PNG files,\n"
         "                   one per page (FILE.png gives FILE-1.png, FILE-2.png ...), once the job\n"
         "                   has printed; a page's picture may take at most " +
         std::to_string(kMaxPreviewPageBytes >> 20) + " MiB\n"
         "  --preview-dpi N  resolution of the preview (" + std::to_string(kMinPreviewDpi) + " to " +
         std::to_string(kMaxPreviewDpi) + ", default 100)\n"
         "  --capabilities   list what the printer offers (papers with their sizes, paper sources,\n"
         "                   resolutions, copies, two-sided printing, collation, orientation,\n"
         "                   pages per sheet), the default marked with *, and print nothing\n"
         "  --sheets DIR     open the document and device property sheets as an application's\n"
         "                   Properties button does, write a PNG picture of every page and of\n"
         "                   every dialog its buttons open into DIR (named by sheet and title,\n"
         "                   e.g. document-setup.png), cancel them, and print nothing\n"
         "  --detect-options read the installed options (stapling finisher, high-capacity feeder)\n"
         "                   from the network printer behind the printer's port, as the device\n"
         "                   settings' button does, show them and store them with the printer\n"
         "  --port IP_a.b.c.d  with --detect-options: the printer's port is set to this address first\n"
         "  --help           this text\n"
         "\n"
         "It shows each page as it goes and ends with the pages, the bytes and where the job went.\n"
         "SIGINT or SIGTERM cancels the job between two pages, or two records of a metafile, and\n"
         "leaves nothing of it behind.\n"
         "Exit status: 0 printed, 1 the job failed, 2 the command line was wrong, 3 printed, but the\n"
         "preview failed.\n";
}

}  // namespace lumo::print
