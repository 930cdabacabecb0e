// Private helpers shared by the value and object id files.
#pragma once

#include "pmc/asn.h"

namespace lumo::pmc::detail {

inline void SetCode(NPmcResult::ECode* code, NPmcResult::ECode value) {
  if (code != nullptr) *code = value;
}

bool IsKnownType(std::int32_t type);
IPmcAsnValue* NewScalarValue(NPmcAsnValue::EAsnType type);
IPmcAsnObjectID* NewObjectId();

}  // namespace lumo::pmc::detail
