/*
 * Looks up the SDL2 functions at run time and hands them out as one table of typed pointers. Get
 * names the library and passes Bind, which fills the table.
 */
#include "tools/tvshell/SdlLibrary.h"

#include "engine/core/SharedLibrary.h"

namespace tvshell {

namespace {

bool Bind(const engine::SharedLibrary& library, SdlLibrary& api, std::string& error) {
    // Every symbol is looked for, so the message names all that are missing.
    bool ok = library.Bind(api.SetHint, "SDL_SetHint", error);
    // &= on a bool does not short-circuit, so each lookup runs even after an earlier one failed;
    // && would stop at the first missing symbol.
    ok &= library.Bind(api.InitSubSystem, "SDL_InitSubSystem", error);
    ok &= library.Bind(api.QuitSubSystem, "SDL_QuitSubSystem", error);
    ok &= library.Bind(api.GetError, "SDL_GetError", error);
    ok &= library.Bind(api.CreateWindow, "SDL_CreateWindow", error);
    ok &= library.Bind(api.DestroyWindow, "SDL_DestroyWindow", error);
    ok &= library.Bind(api.GetWindowSize, "SDL_GetWindowSize", error);
    ok &= library.Bind(api.PollEvent, "SDL_PollEvent", error);
    ok &= library.Bind(api.GetKeyName, "SDL_GetKeyName", error);
    ok &= library.Bind(api.GL_SetAttribute, "SDL_GL_SetAttribute", error);
    ok &= library.Bind(api.GL_CreateContext, "SDL_GL_CreateContext", error);
    ok &= library.Bind(api.GL_DeleteContext, "SDL_GL_DeleteContext", error);
    ok &= library.Bind(api.GL_MakeCurrent, "SDL_GL_MakeCurrent", error);
    ok &= library.Bind(api.GL_SwapWindow, "SDL_GL_SwapWindow", error);
    ok &= library.Bind(api.GL_GetDrawableSize, "SDL_GL_GetDrawableSize", error);
    ok &= library.Bind(api.GL_SetSwapInterval, "SDL_GL_SetSwapInterval", error);
    return ok;
}

}  // namespace

// The library object is a function-local static: it is constructed on the first call, even when
// threads race to it, and then lasts until the program exits.
const SdlLibrary* SdlLibrary::Get(std::string& error) {
    // Debian's libsdl2-2.0-0 installs the library under this name.
    static const engine::BoundLibrary<SdlLibrary> library("libSDL2-2.0.so.0", Bind);
    return library.Get(error);
}

}  // namespace tvshell
