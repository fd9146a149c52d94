#pragma once

#include <string>
#include <vector>

#include "boot/BootSteps.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "tests/shell/ShellTestSupport.h"

namespace TvFramework::testing {

// A clean engine, a simulated desktop whose packaged content lies in a temporary directory,
// and boot steps that record what the boot asks of the layers above it.
class BootFixture : public PlatformFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A new process on the same machine: engine and shell state start over, files stay.
    void RestartProcess();

    std::string ContentDir() const;
    // A data pack of `count` files "dir/file<i>.txt" and its digest in the packaged content.
    void WritePackage(int count, const std::string& digest = "digest-1");
    void WritePatchInfo(int buildId, int patchId);

    // A start-up node with Main in the active scene; Main's work starts in the first frame.
    engine::Node* CreateStartupNode();
    void Frames(int count);

    // Everything the boot did, in order: shell events as "event:<id>:<data>", steps by name.
    std::vector<std::string> trace;
    std::vector<std::string> Events(int id) const;
    int manifestFramesLeft = 0;  // frames the manifest operation takes; <0: no operation
    engine::ScopedLogCapture log;
};

}  // namespace TvFramework::testing
