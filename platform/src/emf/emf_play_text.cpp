// Text records and fonts. They play through the application side's font and text calls;
// until the platform has them, each is counted as skipped.
#include "emf/emf_player.h"

namespace lumo::platform::emf {

void AddTextRecords(HandlerTable&) {}

}  // namespace lumo::platform::emf
