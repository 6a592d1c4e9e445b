// Releasing the elliptic-curve group of the crypto module's slot, where the platform's
// crypto library made it.
#pragma once

struct ec_group_st;

namespace velmora {

void FreeEcGroup(ec_group_st* group) noexcept;

}  // namespace velmora
