#include "product_shared/ec_group.h"

namespace velmora {

// The Windows build has no OpenSSL, so no group can have been made: the slot only ever holds
// null or the marker there, and nothing is left to release.
void FreeEcGroup(ec_group_st* /*group*/) noexcept {}

}  // namespace velmora
