// The BER encoder and decoder made by the "TransStream" factory.
#pragma once

#include "dvs/pms_translator.h"
#include "internal.h"

namespace lumo::snmp::detail {

IPmsSnmpVisitor* NewBerEncoder();
IPmsSnmpVisitor* NewBerDecoder();

// 1.3.6.1.6.3.1.1.5: the generic traps' prefix in the v1 trap mapping.
inline constexpr std::uint32_t kSnmpTrapsPrefix[] = {1, 3, 6, 1, 6, 3, 1, 1, 5};
inline constexpr std::uint32_t kSnmpTrapsPrefixSize = 9;

}  // namespace lumo::snmp::detail
