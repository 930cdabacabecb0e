// Documents given as EMF files: one page per file, each file read and checked whole before the
// job starts, its paper taken from the header's frame, and its records played onto the page.
// Only the page being drawn is held: a long document would otherwise keep every page's bytes
// in fresh memory, which costs more than reading each file twice.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "options.h"
#include "test_page.h"
#include "win32/gdi.h"
#include "win32/spooler.h"

namespace lumo::print {

// The most bytes a page's metafile may have, as its header states them.
inline constexpr DWORD kMaxMetafileBytes = 256u << 20;

// What tells the file that was checked from one changed since.
struct EmfFileStamp {
  unsigned long long device = 0, inode = 0, size = 0, modified = 0;  // modified: nanoseconds
  bool operator==(const EmfFileStamp&) const = default;
};

struct EmfPage {
  std::string path;
  EmfFileStamp stamp;
  RECTL frame{};  // 0.01 mm, as the header gives it
  // The frame's size in tenths of a millimetre, the DEVMODE's paper unit.
  short widthTenths = 0, lengthTenths = 0;
};

struct EmfDocument {
  std::vector<EmfPage> pages;
};

// The files named on the command line in order; "-" reads one file name a line from `list`.
// Each must be a regular file; no more is read of it than its header says it holds.
// False with "FILE: record ... at offset ...: reason" (or why the file cannot be read).
bool LoadEmfDocument(const std::vector<std::string>& names, std::istream& list, EmfDocument* document,
                     std::string* error);

// The frames give the paper unless a --set of the paper code, its length or width, or the
// form name chooses it.
bool EmfFramesChoosePaper(const Options& options);

// The page's paper as the DEVMODE's own size.
void SetEmfPaper(const EmfPage& page, DEVMODEW* devmode);

// Reads the page's file again and plays it with its frame at its place on the paper; a line
// naming the records the platform could not draw goes to `out`. False when the metafile could
// not be played, or has changed since it was checked (with a line saying so to `out`), or with
// ERROR_PRINT_CANCELLED when a stop signal ended the page between two records.
bool DrawEmfPage(HDC dc, const PageFrame& frame, const EmfPage& page, std::ostream& out);

// Between two pages: a new paper for `next` when its frame differs from `previous`'s.
bool ResetForEmfPage(HDC dc, const EmfPage& previous, const EmfPage& next, DEVMODEW* devmode);

// The pages drawn into PNGs at `dpi`, each on its frame's paper (framePaper) or the printer's.
bool WriteEmfPreview(HDC printerDc, const EmfDocument& document, bool framePaper, const std::string& path, int dpi,
                     std::string* error);

}  // namespace lumo::print
