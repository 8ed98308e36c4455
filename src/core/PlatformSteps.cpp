// The watch a fault test may set over every step of the platform layer, the
// same on every system.
#include <atomic>

#include "core/Platform.h"

namespace marevo {
namespace {

std::atomic<FileStepHook> stepHook{nullptr};

}  // namespace

const char* StepName(FileStep step) {
    switch (step) {
        case FileStep::Open:
            return "open";
        case FileStep::Write:
            return "write";
        case FileStep::Sync:
            return "fsync";
        case FileStep::Resize:
            return "resize";
        case FileStep::Rename:
            return "rename";
        case FileStep::Link:
            return "link";
        case FileStep::Copy:
            return "copy";
        case FileStep::Remove:
            return "remove";
        case FileStep::MakeFolder:
            return "mkdir";
        case FileStep::SyncFolder:
            return "fsync folder";
    }
    return "step";
}

void SetFileStepHookForTests(FileStepHook hook) {
    stepHook.store(hook);
}

int AskBeforeStep(FileStep step, const std::filesystem::path& path) {
    const FileStepHook hook = stepHook.load(std::memory_order_relaxed);
    return hook == nullptr ? 0 : hook(step, path);
}

}  // namespace marevo
