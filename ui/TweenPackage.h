#pragma once

#include <string>
#include <vector>

#include "luabind/Registry.h"

// The tween package for scripts: UITweener and the ready-made position, scale, rotation, alpha and
// colour tweens, their enums and the finished-callback type. A package beside the system's own
// classes, like the engine's: the script API binds it before them (the game's tweens derive from
// UITweener) and the reference documents it apart.
void RegisterTweenPackage(luabind::Registry& registry);

// The script names of the classes and enums RegisterTweenPackage binds.
const std::vector<std::string>& TweenPackageClasses();
