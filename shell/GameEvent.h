#pragma once

namespace TvFramework {

// Ids of the shell events. Scripts may use any other id for their own events.
class GameEvent {
  public:
    static constexpr int REBOOT_GAME = 0;
    static constexpr int LOADING_START = 1;
    static constexpr int LOADING_PROGRESS = 2;
    static constexpr int UPDATE_MESSAGE = 3;
    static constexpr int UPDATE_PROGRESS = 4;
    static constexpr int LOADING_END = 5;
};

}  // namespace TvFramework
