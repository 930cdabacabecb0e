// Result codes shared by the runtime libraries and the SNMP library: 0 success, negative failure.
#pragma once

#include <cstdint>

#define PMC_EXPORT __attribute__((visibility("default")))

namespace NPmcResult {
enum ECode : std::int32_t {
  eSuccess = 0,
  eFragmentLeft = -1,      // a fragmented PDU kept var binds after splitting
  eBadArgument = -2,
  eOutOfMemory = -3,
  eNotSupported = -5,
  eNotSelected = -8,       // no translator factory selected; no logger installed
  eSocketError = -200,     // a socket call failed for a reason of the system
  eTimeout = -203,
  eTooBig = -210,          // the answer carries error status tooBig
  eMessageTooBig = -211,   // the message does not fit the maximum message size
  eCannotFragment = -212,
  eMalformed = -250,
  eRequestIdMismatch = -251,
};
}  // namespace NPmcResult
