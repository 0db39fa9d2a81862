#include "demand/ReserveMargin.h"

namespace kapparo {} // namespace kapparo
