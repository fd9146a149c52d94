#pragma once

#include <string>

#include "engine/core/Platform.h"
#include "tools/tvshell/PlayerOptions.h"

namespace tvshell {

// Lays out the simulated platform under the data root and returns it:
//   <data-root>                      writable data directory
//   <data-root>/.app                 application data path (desktop, editors, iOS)
//   <data-root>/.app/StreamingAssets packaged content (a link to --content)
//   <data-root>/.app/Raw             packaged content on iOS (a link to --content)
//   <data-root>/.app/base.apk        application data path on Android: the simulated package,
//                                    whose assets/ links to --content
// Returns false with `error` set when the content directory is missing or the layout
// cannot be made.
bool PreparePlatform(const PlayerOptions& options, engine::Platform& platform, std::string& error);

// Copies --patch's archive to <DataPath>_patchs/patch.zip (the platform must be current).
bool PlacePatchArchive(const PlayerOptions& options, const std::string& dataPath, std::string& error);

// The start scene's UI root from the built-in resources (template "UIRoot": a screen canvas
// tagged "Canvas", where the loading view and the game's dialogs attach, and an event system),
// kept across scene loads. Nothing when the resources have no such template.
void CreateUiRoot();

}  // namespace tvshell
