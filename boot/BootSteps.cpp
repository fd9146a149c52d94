/*
 * Holds the one shared BootSteps, built on first use.
 */
#include "boot/BootSteps.h"

namespace TvFramework {

BootSteps& BootSteps::Current() {
    static BootSteps steps;
    return steps;
}

}  // namespace TvFramework
