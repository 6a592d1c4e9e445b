#include <openssl/ec.h>

#include "product_shared/ec_group.h"

namespace velmora {

void FreeEcGroup(ec_group_st* group) noexcept {
  EC_GROUP_free(group);
}

}  // namespace velmora
