// The device's state of the private escapes: private mode, the JPEG pass-through transfer and
// the colour mode override. It passes to a new device at a reset.
#pragma once

#include "win32/base.h"

namespace lumo::render {

struct PrivateEscapeState {
  DWORD privateMode;          // 1: the private escapes answer
  WORD transferCounter;       // the last transfer id handed out
  WORD transferId;            // the transfer in progress, 0 for none
  DWORD expectedBytes;        // the whole JPEG image of the transfer
  DWORD receivedBytes;
  DWORD colorOverrideActive;  // COLORMODEOVERRIDE escape in force
  DWORD colorOverrideMode;    // 0 colour, 1 monochrome, 2 detect
  DWORD imageOpen;            // the transfer's BeginImage is written and its EndImage is due
  WORD imageRotation;         // the rotation the transfer's image turned the page by
};

}  // namespace lumo::render
