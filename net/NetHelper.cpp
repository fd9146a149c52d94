/*
 * Keeps one process-wide Network and a mutex-guarded endpoint setting, both created on first use.
 * Connect takes a copy of the setting, makes sure the TCP socket exists, points it at that
 * endpoint and then connects.
 */
#include "net/NetHelper.h"

#include <mutex>

namespace {

struct Settings {
    std::mutex mutex;
    std::string host = "127.0.0.1";
    int32_t port = 50001;
};

// Built on the first call, so static initialisers in other files can use it whatever order they
// run in.
Settings& TheSettings() {
    static Settings settings;
    return settings;
}

}  // namespace

DaxFramework::Network& NetHelper::network() {
    static DaxFramework::Network instance;
    return instance;
}

void NetHelper::SetDefaultEndpoint(const std::string& host, int32_t port) {
    auto& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    settings.host = host;
    settings.port = port;
}

std::string NetHelper::DefaultHost() {
    auto& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    // Copied before the lock is released, so a later SetDefaultEndpoint cannot change the caller's
    // string.
    return settings.host;
}

int32_t NetHelper::DefaultPort() {
    auto& settings = TheSettings();
    std::lock_guard lock(settings.mutex);
    return settings.port;
}

void NetHelper::Connect() {
    const std::string host = DefaultHost();
    const int32_t port = DefaultPort();
    network().StartTcp(host, port);
    // The socket outlives the setting: a default changed since the first start must be the one
    // connected to.
    network().SetServer(host, port);
    network().Connect();
}

bool NetHelper::IsConnected() {
    return network().IsConnected();
}

void NetHelper::Update() {
    network().Update();
}
