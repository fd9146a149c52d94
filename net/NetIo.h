#pragma once

// Internal to the networking library: the only header that includes asio. It is included by the
// I/O thread and the two socket translation units and nowhere else (asio costs seconds per file).
#include <asio.hpp>
#include <cstdint>

namespace DaxFramework::detail {

// The I/O context shared by every socket, run by one background thread. Completions of
// connects, sends and receives run on that thread.
asio::io_context& NetIoContext();

// The cores this process may run on (its affinity when it started using the network, not the
// machine's count).
unsigned UsableCpus();

// Maps an asio or system error to the library's SocketError numbering.
int32_t MapSocketError(const asio::error_code& error);

}  // namespace DaxFramework::detail
