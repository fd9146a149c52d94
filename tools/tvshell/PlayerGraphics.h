#pragma once

#include <string>

#include "tools/tvshell/PlayerOptions.h"

namespace tvshell {

// Sets the screen size and, unless --no-render, brings up the graphics device (the headless EGL
// context; the window brings its own) and the render stage, then the frame recorder for
// --frames-out. Call after the runtime's reset. False with `error` when the device or the frames
// directory cannot be had.
bool StartGraphics(const PlayerOptions& options, std::string& error);
void StopGraphics();

}  // namespace tvshell
