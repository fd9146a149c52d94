// Every malloc and free of the process, from every thread, logged while recording is on: what
// the floor benchmark replays to make as many blocks of the same sizes as the manager keeps.
#pragma once

#include <cstddef>
#include <vector>

namespace resbench {

void StartAllocationLog();
// The sizes of the blocks allocated since StartAllocationLog and not yet freed, in allocation order.
std::vector<std::size_t> StopAllocationLog();

}  // namespace resbench
