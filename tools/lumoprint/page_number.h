// The page's number drawn in the sheet's corner as seven-segment digits, so that the pages of a
// multi-page document can be told apart in N-up, booklet and reversed jobs.
#pragma once

#include "win32/gdi.h"

namespace lumo::print {

// Draws `page` near the top right corner of the printable area; false when a call failed.
bool DrawPageNumber(HDC dc, long page);

}  // namespace lumo::print
