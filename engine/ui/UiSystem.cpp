/*
 * Hooks the UI into the frame loop and runs the UI pass. EnsureInstalled can be called repeatedly:
 * the installed flag stops later calls until the reset handler lowers it, and the next call then
 * adds the hooks anew. UpdateCanvases places canvases before it checks sizes, so a size changed by
 * placement is reported before the rebuilds run.
 */
#include "engine/ui/UiSystem.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDrawer.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIBehaviour.h"

#include <vector>

namespace engine {
namespace {

bool installed = false;
bool updating = false;

}  // namespace

void UiSystem::EnsureInstalled() {
    if (installed) {
        return;
    }
    // Kept apart from installed, which a reset clears: the handler is added once, however many
    // resets and reinstalls follow.
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        Runtime::AddResetHandler([] {
            CanvasUpdateRegistry::Clear();
            LayoutRebuilder::ClearAll();
            EventSystem::ResetStatics();
            installed = false;
            updating = false;
        });
    }
    installed = true;
    CanvasDrawer::Install();
    // A camera bridge that is already set is kept.
    if (!RectTransformUtility::cameraBridge().screenPointToRay) {
        RectTransformUtility::InstallCameraBridge();
    }
    Runtime::AddFrameHook(
        FramePoint::BeforeUpdate, [] { EventSystem::ProcessCurrent(); }, -100);
    // Before cameras render, which read the rebuilt meshes.
    Runtime::AddFrameHook(
        FramePoint::Render, [] { UpdateCanvases(); }, -1000);
}

void UiSystem::UpdateCanvases() {
    if (updating) {
        return;  // a rebuild asked for another pass; the running one covers it
    }
    updating = true;
    const std::vector<Canvas*> canvases = Canvas::allCanvases();
    // Weak copies, because dimension handlers and rebuilds may destroy a canvas before the second
    // loop reaches it.
    std::vector<WeakRef<Canvas>> refs(canvases.begin(), canvases.end());
    for (const auto& ref : refs) {
        if (Canvas* canvas = ref.Get()) {
            canvas->UpdateRootPlacement();
        }
    }
    UIBehaviour::NotifyDimensionChanges();
    CanvasUpdateRegistry::PerformUpdate();
    for (const auto& ref : refs) {
        // A canvas whose sorting root is another canvas is skipped here, as is one that a handler
        // disabled during the pass.
        if (Canvas* canvas = ref.Get();
            canvas && canvas->isActiveAndEnabled() && canvas->sortingRoot() == canvas) {
            canvas->CollectDrawOrder();
        }
    }
    updating = false;
}

}  // namespace engine
