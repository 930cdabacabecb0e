// Bitmap records: blits, stretched DIBs and gradients. They play through the application
// side's bitmap calls; until the platform has them, each is counted as skipped.
#include "emf/emf_player.h"

namespace lumo::platform::emf {

void AddBitmapRecords(HandlerTable&) {}

}  // namespace lumo::platform::emf
