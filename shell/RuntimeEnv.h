#pragma once

#include <string>

// Application name, editor switches and the three roots every path of the shell is
// derived from: the data directory, the patch data directory and the packaged content URL.
class RuntimeEnv {
public:
    static std::string m_AppName;
    static bool m_IsEditorMode;
    static bool m_IsSimulateAsset;
    // The build id followed by "/" once the patch check has found the package patch info.
    static std::string patchRoot;

    static const std::string& AppName() { return m_AppName; }
    static bool IsEditorMode() { return m_IsEditorMode; }
    static bool IsSimulateAsset() { return m_IsSimulateAsset; }
    static void SetAppName(const std::string& name) { m_AppName = name; }
    static void SetEditorMode(bool value) { m_IsEditorMode = value; }
    static void SetSimulateMode(bool value) { m_IsSimulateAsset = value; }

    // Desktop location of the packaged content, ending in "/".
    static std::string StreamingAssetsPath();
    // Recomputed on every read so they follow patchRoot at once.
    static std::string DataPath();
    static std::string PatchDataPath();
    // The packaged content location, always ending in "/"; a URL except for the bare
    // desktop path asked for with async == false.
    static std::string AppContentPath(bool async);

    // Back to the values of a device build (tests and reboot-free tools).
    static void Reset();
};
