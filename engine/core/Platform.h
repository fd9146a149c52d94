#pragma once

#include <string>

namespace engine {

enum class PlatformKind { Desktop, WindowsEditor, MacEditor, Android, IOS };

// The device facts that scripts and the shell read.
struct DeviceInfo {
    std::string uniqueIdentifier;
    std::string model;
    std::string name;
    int systemMemoryMB = 0;
    int processorCount = 0;
    std::string processorType;
};

// Where the running application lives and what it runs on. Injectable, so a test can
// simulate any platform's path rules; the player fills it from the command line.
struct Platform {
    PlatformKind kind = PlatformKind::Desktop;
    std::string persistentDataPath;   // writable data directory, no trailing "/"
    std::string streamingAssetsPath;  // packaged content directory, no trailing "/"
    std::string dataPath;             // application data path, no trailing "/"
    DeviceInfo device;

    bool IsMobile() const { return kind == PlatformKind::Android || kind == PlatformKind::IOS; }
    bool IsEditor() const { return kind == PlatformKind::WindowsEditor || kind == PlatformKind::MacEditor; }

    static Platform& Current();
    static void SetCurrent(Platform platform);
    // The facts of the machine this process runs on (memory, processors, a stable id).
    static DeviceInfo ReadHostDevice();
};

const char* PlatformKindName(PlatformKind kind);
// Parses "desktop", "editor", "windows-editor", "mac-editor", "android", "ios".
bool ParsePlatformKind(const std::string& text, PlatformKind& out);

}  // namespace engine
