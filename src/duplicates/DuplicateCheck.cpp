// The duplicate checker's walk over the loaded folder and its three actions.
#include "duplicates/DuplicateCheck.h"

#include <stdexcept>

namespace marevo {

DuplicateCheck::DuplicateCheck(Archive& archive) : archive_(archive) {
    const LoadedFolder& loaded = archive_.loaded;
    if (loaded.indexFolder != archive_.CurrentFolder ||
        loaded.textFolder != archive_.CurrentFolder) {
        throw std::logic_error("the loaded folder is not the shown folder");
    }
}

bool DuplicateCheck::Next() {
    const FolderIndex& index = archive_.loaded.index;
    for (;;) {
        ++pairPos_;
        if (pairPos_ + 1 > index.IndexCount) {
            // Stays past the end: the walk is over until a restart.
            pairPos_ = index.IndexCount;
            return false;
        }
        const auto a = index.DateOrder[static_cast<std::size_t>(pairPos_)];
        const auto b = index.DateOrder[static_cast<std::size_t>(pairPos_) + 1];
        if (index.IndexRecords[static_cast<std::size_t>(a)].dTime ==
            index.IndexRecords[static_cast<std::size_t>(b)].dTime) {
            return true;
        }
    }
}

void DuplicateCheck::CheckPair() const {
    if (pairPos_ < 0 || pairPos_ + 1 > archive_.loaded.IndexCount())
        throw std::logic_error("no pair on display");
}

std::int32_t DuplicateCheck::Upper() const {
    CheckPair();
    return archive_.loaded.index.DateOrder[static_cast<std::size_t>(pairPos_)];
}

std::int32_t DuplicateCheck::Lower() const {
    CheckPair();
    return archive_.loaded.index.DateOrder[static_cast<std::size_t>(pairPos_) + 1];
}

double DuplicateCheck::Time() const {
    return archive_.loaded.index.IndexRecords[static_cast<std::size_t>(Upper())].dTime;
}

std::string_view DuplicateCheck::UpperText() const {
    return archive_.loaded.TelexText(Upper());
}

std::string_view DuplicateCheck::LowerText() const {
    return archive_.loaded.TelexText(Lower());
}

void DuplicateCheck::DeleteUpper() {
    archive_.DeleteTelex(Upper());
    dataChanged_ = true;
    pairPos_ = -1;
}

void DuplicateCheck::ChangeTime() {
    archive_.CheckWritable();
    archive_.loaded.index.IndexRecords[static_cast<std::size_t>(Upper())].dTime += kTimeStep;
    dataChanged_ = true;
}

void DuplicateCheck::Save() {
    if (!dataChanged_)
        return;
    archive_.WriteIndex(archive_.CurrentFolder);
    archive_.SaveFolderText(archive_.CurrentFolder);
    dataChanged_ = false;
}

}  // namespace marevo
