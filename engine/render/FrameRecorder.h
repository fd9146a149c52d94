#pragma once

#include <string>

namespace engine {

// Writes the screen as PNG files: after every N-th frame (at FramePoint::EndOfFrame), as
// "<directory>/frame-000123.png" with the frame number zero-padded to six digits, logging one
// line per file. Active from Start until Stop (or a Runtime reset).
class FrameRecorder {
  public:
    // Creates the directory; false with `error` when it cannot be made.
    static bool Start(const std::string& directory, int every, std::string& error);
    static void Stop();
    // Writes the screen now as that frame's file; false (logged) when reading or writing failed.
    static bool WriteFrame(int frame);
    static int framesWritten();
};

}  // namespace engine
