#include "demand/DemandOutlook.h"

namespace kapparo {} // namespace kapparo
