/*
 * Exposes screen, sleep, platform and application state to Lua through static members, so scripts
 * use the class names directly and need no instance. RegisterScreen and RegisterApplication each
 * fill the registry they are given and share no state. A property bound with one function can be
 * read; one bound with a second function, such as targetFrameRate, can be assigned too.
 */
#include <optional>

#include "engine/core/Platform.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Screen.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {

void RegisterScreen(luabind::Registry& registry) {
    using engine::Screen;
    luabind::Class<Screen>(registry, "Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("dpi", &Screen::dpi)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout)
        // The third argument (full screen) is accepted for script compatibility; the window
        // decides that.
        .StaticMethod("SetResolution", [](int width, int height, std::optional<bool>) {
            // Only the size is passed on. The unnamed parameter is optional, so calls with two and
            // with three arguments both fit.
            Screen::SetResolution(width, height);
        });

    luabind::Class<engine::SleepTimeout>(registry, "SleepTimeout")
        .Constant("NeverSleep", engine::SleepTimeout::NeverSleep)
        .Constant("SystemSetting", engine::SleepTimeout::SystemSetting);
}

void RegisterApplication(luabind::Registry& registry) {
    using engine::Application;
    using engine::PlatformKind;
    luabind::Enum<PlatformKind>(registry, "RuntimePlatform",
                                {{"Desktop", PlatformKind::Desktop},
                                 {"WindowsEditor", PlatformKind::WindowsEditor},
                                 {"MacEditor", PlatformKind::MacEditor},
                                 {"Android", PlatformKind::Android},
                                 {"IOS", PlatformKind::IOS}});
    // The lambdas have a deduced return type, which drops references, so the device strings are
    // returned as copies. Platform::Current() is called inside each device lambda, not once at
    // registration, so a read reflects the platform that is current at that moment.
    luabind::Class<Application>(registry, "Application")
        .StaticProperty("platform", &Application::platform)
        .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
        .StaticProperty("isEditor", &Application::isEditor)
        .StaticProperty("persistentDataPath", [] { return Application::persistentDataPath(); })
        .StaticProperty("streamingAssetsPath", [] { return Application::streamingAssetsPath(); })
        .StaticProperty("dataPath", [] { return Application::dataPath(); })
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("isFocused", &Application::isFocused)
        .StaticProperty("isPaused", &Application::isPaused)
        .StaticProperty("runInBackground", &Application::runInBackground, &Application::SetRunInBackground)
        .StaticProperty("deviceModel", [] { return engine::Platform::Current().device.model; })
        .StaticProperty("deviceName", [] { return engine::Platform::Current().device.name; })
        .StaticProperty("deviceUniqueIdentifier",
                        [] { return engine::Platform::Current().device.uniqueIdentifier; })
        .StaticProperty("systemMemorySize", [] { return engine::Platform::Current().device.systemMemoryMB; })
        .StaticProperty("processorCount", [] { return engine::Platform::Current().device.processorCount; })
        .StaticMethod("Quit", &Application::Quit);
}

}  // namespace luabind
