#include "emf_pages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "preview.h"
#include "print_text.h"
#include "stop_signals.h"
#include "win32/kernel.h"

namespace lumo::print {
namespace {

// Settings 8, 9, 10 and 19: paper code, paper length, paper width and form name.
constexpr unsigned kPaperSettings[] = {8, 9, 10, 19};

// The largest paper side a DEVMODE holds, in tenths of a millimetre.
constexpr long kLargestTenths = 32767;

// The header's nBytes, the size of the whole metafile, and where it ends.
constexpr std::size_t kSizeFieldAt = 48;
constexpr std::size_t kSizeFieldEnd = kSizeFieldAt + 4;

DWORD Read32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

// Reads up to `count` bytes at the end of *bytes; false on a read error.
bool ReadUpTo(int fd, std::size_t count, std::vector<BYTE>* bytes) {
  const std::size_t start = bytes->size();
  bytes->resize(start + count);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, bytes->data() + start + done, count - done);
    if (n < 0 && errno == EINTR && StopSignal() == 0) continue;
    if (n <= 0) {
      bytes->resize(start + done);
      return n == 0;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

EmfFileStamp StampOf(const struct stat& st) {
  const auto nanoseconds = [](const timespec& t) {
    return static_cast<unsigned long long>(t.tv_sec) * 1000000000ull + static_cast<unsigned long long>(t.tv_nsec);
  };
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<unsigned long long>(st.st_size), nanoseconds(st.st_mtim)};
}

// The metafile at `path`: a regular file, read no further than its header says it reaches.
bool ReadMetafileBytes(const std::string& path, std::vector<BYTE>* bytes, EmfFileStamp* stamp, std::string* error) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer; it is refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *error = Printable(path) + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = Printable(path) + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = Printable(path) + ": " + (S_ISDIR(st.st_mode) ? "a folder" : "not a file") + ", not a metafile";
    return false;
  }
  *stamp = StampOf(st);
  const auto failed = [&] {
    *error = Printable(path) + ": reading it failed (" + std::strerror(errno) + ")";
    return false;
  };
  bytes->clear();
  if (!ReadUpTo(fd, kSizeFieldEnd, bytes)) return failed();
  // A file too short for the size field goes to the reader as it is, which says what is missing.
  if (bytes->size() < kSizeFieldEnd) return true;
  const DWORD stated = Read32(bytes->data() + kSizeFieldAt);
  if (stated > kMaxMetafileBytes) {
    *error = Printable(path) + ": its header gives it " + std::to_string(stated) + " bytes, more than the " +
             std::to_string(kMaxMetafileBytes) + " bytes a page may have";
    return false;
  }
  if (stated > kSizeFieldEnd && !ReadUpTo(fd, stated - kSizeFieldEnd, bytes)) return failed();
  return true;
}

// The page's metafile, checked; null with the reason in *error.
HENHMETAFILE ReadMetafile(const std::string& path, std::vector<BYTE>* bytes, EmfFileStamp* stamp,
                          std::string* error) {
  if (!ReadMetafileBytes(path, bytes, stamp, error)) return nullptr;
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes->size()), bytes->data());
  if (metafile == nullptr) {
    char reason[512] = {};
    LumoGetEnhMetaFileError(reason, sizeof reason);
    *error = Printable(path) + ": " + reason;
  }
  return metafile;
}

struct MetafileCloser {
  HENHMETAFILE metafile;
  ~MetafileCloser() { DeleteEnhMetaFile(metafile); }
};

// `bytes`: a buffer kept from page to page, so that its memory is reused.
bool LoadPage(const std::string& path, std::vector<BYTE>* bytes, EmfDocument* document, std::string* error) {
  EmfPage page;
  page.path = path;
  HENHMETAFILE metafile = ReadMetafile(path, bytes, &page.stamp, error);
  if (metafile == nullptr) return false;
  const MetafileCloser closer{metafile};
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  page.frame = header.rclFrame;
  const long width = (static_cast<long long>(header.rclFrame.right) - header.rclFrame.left + 5) / 10;
  const long length = (static_cast<long long>(header.rclFrame.bottom) - header.rclFrame.top + 5) / 10;
  if (width <= 0 || length <= 0 || width > kLargestTenths || length > kLargestTenths) {
    *error = Printable(path) + ": its frame of " + std::to_string(width) + " x " + std::to_string(length) +
             " tenths of a millimetre is no paper size";
    return false;
  }
  page.widthTenths = static_cast<short>(width);
  page.lengthTenths = static_cast<short>(length);
  document->pages.push_back(page);
  return true;
}

}  // namespace

bool LoadEmfDocument(const std::vector<std::string>& names, std::istream& list, EmfDocument* document,
                     std::string* error) {
  std::vector<BYTE> bytes;
  for (const std::string& name : names) {
    if (name != "-") {
      if (!LoadPage(name, &bytes, document, error)) return false;
      continue;
    }
    std::string line;
    while (std::getline(list, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      if (!LoadPage(line, &bytes, document, error)) return false;
    }
  }
  if (document->pages.empty()) {
    *error = "no EMF file to print";
    return false;
  }
  return true;
}

bool EmfFramesChoosePaper(const Options& options) {
  for (const SettingRequest& request : options.settings) {
    for (unsigned id : kPaperSettings) {
      if (request.id == id) return false;
    }
  }
  return true;
}

void SetEmfPaper(const EmfPage& page, DEVMODEW* devmode) {
  devmode->dmFields &= ~static_cast<DWORD>(DM_FORMNAME | DM_PAPERSIZE);
  devmode->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
  devmode->dmFormName[0] = 0;
  devmode->dmPaperWidth = page.widthTenths;
  devmode->dmPaperLength = page.lengthTenths;
  devmode->dmOrientation = DMORIENT_PORTRAIT;
}

namespace {

// A page's records played one at a time, so that a stop signal ends the page between two.
struct Playback {
  bool failed = false;
  bool stopped = false;
};

int WINAPI PlayOneRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  auto* playback = reinterpret_cast<Playback*>(data);
  if (StopSignal() != 0) {
    playback->stopped = true;
    return 0;
  }
  if (!PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles))) playback->failed = true;
  return 1;
}

}  // namespace

bool DrawEmfPage(HDC dc, const PageFrame& frame, const EmfPage& page, std::ostream& out) {
  // The frame keeps its size and its place on the paper: 0.01 mm to device pixels.
  const auto pixels = [](LONG hundredths, int dpi) {
    return static_cast<LONG>((static_cast<long long>(hundredths) * dpi + (hundredths >= 0 ? 1270 : -1270)) / 2540);
  };
  const RECT rect{frame.paperOrigin.x + pixels(page.frame.left, frame.dpiX),
                  frame.paperOrigin.y + pixels(page.frame.top, frame.dpiY),
                  frame.paperOrigin.x + pixels(page.frame.right, frame.dpiX),
                  frame.paperOrigin.y + pixels(page.frame.bottom, frame.dpiY)};
  std::vector<BYTE> bytes;
  EmfFileStamp stamp;
  std::string error;
  HENHMETAFILE metafile = ReadMetafile(page.path, &bytes, &stamp, &error);
  if (metafile != nullptr && stamp != page.stamp) {
    DeleteEnhMetaFile(metafile);
    metafile = nullptr;
    error = Printable(page.path) + ": changed since the job started";
  }
  if (metafile == nullptr) {
    out << error << "\n";
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  const MetafileCloser closer{metafile};
  bytes = {};
  // A record the destination refuses (a degenerate figure) leaves the rest of the page standing,
  // as the print system's player does; the page still says so.
  Playback playback;
  if (!EnumEnhMetaFile(dc, metafile, PlayOneRecord, &playback, &rect) && !playback.stopped) return false;
  if (playback.stopped) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return false;
  }
  if (playback.failed) out << Printable(page.path) << ": some records could not be drawn\n";
  char skipped[1024] = {};
  const UINT length = LumoGetEnhMetaFileSkipped(skipped, sizeof skipped);
  if (length != 0) {
    out << Printable(page.path) << ": not drawn: " << skipped << (length >= sizeof skipped ? " ..." : "") << "\n";
  }
  return true;
}

bool ResetForEmfPage(HDC dc, const EmfPage& previous, const EmfPage& next, DEVMODEW* devmode) {
  if (previous.widthTenths == next.widthTenths && previous.lengthTenths == next.lengthTenths) return true;
  SetEmfPaper(next, devmode);
  return ResetDCW(dc, devmode) != nullptr;
}

bool WriteEmfPreview(HDC printerDc, const EmfDocument& document, bool framePaper, const std::string& path, int dpi,
                     std::string* error) {
  PreviewPages pages;
  pages.count = static_cast<long>(document.pages.size());
  if (framePaper) {
    pages.paper = [&document](long page, int previewDpi, SIZE* pixels) {
      const EmfPage& p = document.pages[static_cast<std::size_t>(page - 1)];
      pixels->cx = (p.widthTenths * previewDpi + 127) / 254;
      pixels->cy = (p.lengthTenths * previewDpi + 127) / 254;
      return true;
    };
  }
  // The job has already said which records it could not draw.
  pages.draw = [&document](HDC dc, const PageFrame& frame, long page) {
    std::ostringstream notes;
    return DrawEmfPage(dc, frame, document.pages[static_cast<std::size_t>(page - 1)], notes);
  };
  return WritePreview(printerDc, pages, path, dpi, error);
}

}  // namespace lumo::print
