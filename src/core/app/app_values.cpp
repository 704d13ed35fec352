#include "app_values.h"

namespace trv::app {

AppValues &Module1() {
    static AppValues values;
    return values;
}

} // namespace trv::app
