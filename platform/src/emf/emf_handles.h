// Metafile handles in the GDI object table, and the texts the platform's own calls report.
#pragma once

#include <memory>
#include <string>

#include "emf/emf_reader.h"

namespace lumo::platform::emf {

// The checked metafile behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<const Metafile> FindMetafile(HENHMETAFILE handle);

// What LumoGetEnhMetaFileError and LumoGetEnhMetaFileSkipped answer on this thread.
void SetLastMetafileError(std::string text);
void SetLastSkippedRecords(std::string text);

}  // namespace lumo::platform::emf
