#include "demand/SupplyAlert.h"

namespace kapparo {} // namespace kapparo
