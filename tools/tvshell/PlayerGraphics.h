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

// Runs the game's frames: headless, FramesToRun frames of the fixed delta; in the window, in real
// time paced to Application.targetFrameRate (60 when it is not positive) until the window closes,
// or for --frames / --seconds frames when given. Returns the frames run.
int RunFrames(const PlayerOptions& options);

}  // namespace tvshell
