#pragma once

#include <cstdint>
#include <string>

#include "net/Network.h"

// A ready-made static owner of one Network with a default test server endpoint. The
// endpoint is a setting; its default is 127.0.0.1:50001.
class NetHelper {
  public:
    static DaxFramework::Network& network();

    static void SetDefaultEndpoint(const std::string& host, int32_t port);
    static std::string DefaultHost();
    static int32_t DefaultPort();

    // StartTcp with the default endpoint, then Connect.
    static void Connect();
    static bool IsConnected();
    static void Update();
};
