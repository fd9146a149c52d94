/*
 * Exposes TvGuideHelper to Lua through small lambdas that take names as std::string and forward to
 * the C++ methods, each followed by its script documentation. The two queries and the position
 * lookup take the helper as const, the two presses as mutable.
 */
#include <optional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "luabind/LuaBind.h"
#include "ui/TvGuideHelper.h"

void RegisterTvGuideHelper(luabind::Registry& registry) {
    using G = TvGuideHelper;
    luabind::Class<G> cls(registry, "TvGuideHelper");
    cls.Doc("Finds, places over and presses UI elements for the tutorial scripts.");
    cls.BaseIfBound<engine::Behaviour>();
    // The methods take a string_view, so the string parameter is what keeps the characters alive
    // during the call.
    cls.Method("uiExists", [](const G& self, const std::string& uiName) { return self.uiExists(uiName); })
        .Doc("uiName: string -> boolean", "Whether guideRoot has a descendant at the path uiName.")
        .Method("findUi", [](const G& self, const std::string& uiName) { return self.findUi(uiName); })
        .Doc("uiName: string -> Transform",
             "The element at uiName under guideRoot, else the first active node of that name or path; nil.")
        .Method("getUiPosition",
                [](const G& self, const std::string& uiName, engine::Transform* trans,
                   std::optional<engine::Camera*> camera) {
                    // Only an empty optional selects uiCamera. One that holds a null pointer is
                    // passed on as it is, which means projecting without a camera, so the two
                    // cases can give different positions.
                    return camera.has_value() ? self.getUiPosition(uiName, trans, *camera)
                                              : self.getUiPosition(uiName, trans);
                })
        .Doc("uiName: string, trans: RectTransform, camera?: Camera -> Vector2",
             "Where a child of trans covers the element (camera renders it; default uiCamera); (0, 0) if "
             "none.")
        .Method("tryClick", [](G& self, const std::string& uiName) { self.tryClick(uiName); })
        .Doc("uiName: string", "Presses the element's button, toggle or listener for the player.")
        .Method("tryDown", [](G& self, const std::string& uiName) { self.tryDown(uiName); })
        .Doc("uiName: string", "onDown of the element's listener now, onUp next frame.")
        .Fields()
        .FieldDoc("guideRoot", "The root under which elements are looked up by path.")
        .FieldDoc("uiCamera", "The camera of the overlay's canvas.");
}
