#include "tools/tvshell/SdlLibrary.h"

#include "engine/core/SharedLibrary.h"

namespace tvshell {

namespace {

// Debian's libsdl2-2.0-0 installs the library under this name.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

struct Loaded {
    SdlLibrary api;
    std::string error;
    bool ok = false;
};

Loaded Load() {
    Loaded loaded;
    engine::SharedLibrary library = engine::SharedLibrary::Open(kSoname, loaded.error);
    if (!library) {
        return loaded;
    }
    SdlLibrary& api = loaded.api;
    std::string missing;
    // Every symbol is looked for, so the message names all that are missing.
    bool ok = library.Bind(api.SetHint, "SDL_SetHint", missing);
    ok &= library.Bind(api.InitSubSystem, "SDL_InitSubSystem", missing);
    ok &= library.Bind(api.QuitSubSystem, "SDL_QuitSubSystem", missing);
    ok &= library.Bind(api.GetError, "SDL_GetError", missing);
    ok &= library.Bind(api.CreateWindow, "SDL_CreateWindow", missing);
    ok &= library.Bind(api.DestroyWindow, "SDL_DestroyWindow", missing);
    ok &= library.Bind(api.GetWindowSize, "SDL_GetWindowSize", missing);
    ok &= library.Bind(api.PollEvent, "SDL_PollEvent", missing);
    ok &= library.Bind(api.GetKeyName, "SDL_GetKeyName", missing);
    ok &= library.Bind(api.GL_SetAttribute, "SDL_GL_SetAttribute", missing);
    ok &= library.Bind(api.GL_CreateContext, "SDL_GL_CreateContext", missing);
    ok &= library.Bind(api.GL_DeleteContext, "SDL_GL_DeleteContext", missing);
    ok &= library.Bind(api.GL_MakeCurrent, "SDL_GL_MakeCurrent", missing);
    ok &= library.Bind(api.GL_SwapWindow, "SDL_GL_SwapWindow", missing);
    ok &= library.Bind(api.GL_GetDrawableSize, "SDL_GL_GetDrawableSize", missing);
    ok &= library.Bind(api.GL_SetSwapInterval, "SDL_GL_SetSwapInterval", missing);
    if (!ok) {
        loaded.error = std::string(kSoname) + " lacks " + missing;
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

}  // namespace

const SdlLibrary* SdlLibrary::Get(std::string& error) {
    static const Loaded loaded = Load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

}  // namespace tvshell
