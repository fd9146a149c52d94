/*
 * Keeps one shared list of enabled raycasters, which each joins in OnEnable and leaves in
 * OnDisable, or in its destructor if still listed. The listed_ flag mirrors membership, so
 * enabling twice adds no second entry.
 */
#include "engine/ui/BaseRaycaster.h"

#include "engine/reflect/Reflect.h"

#include <algorithm>
#include <climits>

namespace engine {
namespace {

std::vector<BaseRaycaster*>& Listed() {
    static std::vector<BaseRaycaster*> list;
    return list;
}

}  // namespace

BaseRaycaster::~BaseRaycaster() {
    if (listed_) {
        std::erase(Listed(), this);
    }
}

int BaseRaycaster::sortOrderPriority() const {
    // The lowest int, so a raycaster without its own priority never outranks another.
    return INT_MIN;
}
int BaseRaycaster::renderOrderPriority() const {
    return INT_MIN;
}

// Refers to the live list: enabling or disabling a raycaster while iterating it invalidates
// iterators.
const std::vector<BaseRaycaster*>& BaseRaycaster::allRaycasters() {
    return Listed();
}

void BaseRaycaster::OnEnable() {
    UIBehaviour::OnEnable();
    if (!listed_) {
        Listed().push_back(this);
        listed_ = true;
    }
}

void BaseRaycaster::OnDisable() {
    if (listed_) {
        std::erase(Listed(), this);
        listed_ = false;
    }
    UIBehaviour::OnDisable();
}

}  // namespace engine

TV_REFLECT(engine::BaseRaycaster, "BaseRaycaster", engine::UIBehaviour) {}
