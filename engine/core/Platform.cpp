/*
 * Holds the process-wide Platform value, reads the host's device facts from Linux sources, and
 * converts platform kinds to and from their names. A fact that cannot be read keeps its default,
 * so ReadHostDevice reports no errors.
 */
#include "engine/core/Platform.h"

#include <unistd.h>

#include <fstream>
#include <thread>

namespace engine {

Platform& Platform::Current() {
    static Platform current;
    return current;
}

void Platform::SetCurrent(Platform platform) {
    // Assigns into the same object, so references from Current stay valid and show the new values.
    // There is no lock.
    Current() = std::move(platform);
}

DeviceInfo Platform::ReadHostDevice() {
    DeviceInfo info;
    // 0 when the library cannot tell.
    info.processorCount = static_cast<int>(std::thread::hardware_concurrency());
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure. The product is taken in long long before dividing: 4194304
    // pages of 4096 bytes give 16384 MB.
    if (pages > 0 && pageSize > 0) {
        info.systemMemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    }
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        // Only the first matching line is used, as the file repeats it for each processor.
        if (line.rfind("model name", 0) == 0) {
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                info.processorType = line.substr(line.find_first_not_of(' ', colon + 1));
            }
            break;
        }
    }
    std::ifstream machineId("/etc/machine-id");
    std::getline(machineId, info.uniqueIdentifier);
    char host[256] = {};
    // One byte less than the buffer, so the last zero stays and ends even a truncated name.
    if (gethostname(host, sizeof host - 1) == 0) {
        info.name = host;
    }
    info.model = "Desktop";
    return info;
}

const char* PlatformKindName(PlatformKind kind) {
    switch (kind) {
        case PlatformKind::Desktop:
            return "desktop";
        case PlatformKind::WindowsEditor:
            return "windows-editor";
        case PlatformKind::MacEditor:
            return "mac-editor";
        case PlatformKind::Android:
            return "android";
        case PlatformKind::IOS:
            return "ios";
    }
    return "desktop";
}

// Names match exactly, case included, and `out` is untouched on failure. "editor" is an input
// alias: PlatformKindName gives "windows-editor" back.
bool ParsePlatformKind(const std::string& text, PlatformKind& out) {
    if (text == "desktop") {
        out = PlatformKind::Desktop;
    } else if (text == "editor" || text == "windows-editor") {
        out = PlatformKind::WindowsEditor;
    } else if (text == "mac-editor") {
        out = PlatformKind::MacEditor;
    } else if (text == "android") {
        out = PlatformKind::Android;
    } else if (text == "ios") {
        out = PlatformKind::IOS;
    } else {
        return false;
    }
    return true;
}

}  // namespace engine
