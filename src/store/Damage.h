// SPDX-License-Identifier: GPL-3.0-or-later
// Damage found when the folder table is read: what was found, the files it
// concerns and the figures that go with it, worded for the user in one
// place. Code that must tell one finding from another asks its kind, never
// its words.
#pragma once

#include <string>
#include <vector>

namespace marevo {

enum class DamageKind {
    // A folder left out of the table.
    IndexDamaged,     // its index is no index file
    IndexUnreadable,  // its index can't be read now
    SharedFiles,      // its index names the files of another folder's index
    RenameUnderWay,   // read-only: a rename of it is under way or was cut off
    RewriteUnderWay,  // read-only: a delete or move in it is under way or was cut off
    DataMissing,      // its data file is missing
    DataUnreadable,   // its data file can't be read now
    // The default folder.
    DefaultDataUnreadable,  // its data file can't be read: it can't be shown or take telexes
    DefaultUnreadable,      // its index can't be read: left out until it can
    DefaultLeftOut,         // another index holds the default folder; this one is left out
    DefaultShownEmpty,      // read-only: damaged or without its text, so shown empty
    DefaultSetAside,        // damaged or without its text, set aside; a new one made
    OrphanDataSetAside,     // text without its index, set aside; a new one made
    // A folder shown, with a telex the commands that go by times refuse.
    TimesNotDates,  // reason: the record whose time is no date
    // A change cut off by a crash, found at a writable opening.
    RenameFinished,
    MoveFinished,
    ChangeFinished,  // a delete's or a move's new pair put in place
    SignDamaged,     // the sign of a change isn't one of ours: left as it is
    ChangesUndone,   // staged files of a change that never became whole, removed
};

// What is wrong with the file a default-folder finding names.
enum class FileFault {
    None,         // nothing known against it
    Damaged,      // reason: why it is no index file
    Unreadable,   // reason: the system's, or "" when it gave none
    DataMissing,  // other: its data file
};

struct Damage {
    DamageKind kind{};
    // The file named first: the index (or data file) found, the sign of a
    // change, the source of a move, the old name of a renamed index.
    std::string file{};
    // The second file named: the index whose files another one names, the
    // index of a data file, the target of a move, a renamed index's new name;
    // for DataMissing faults the data file that is missing.
    std::string other{};
    // Why, as the system or the file's reader put it; "" when nothing more
    // is known.
    std::string reason{};
    // SharedFiles: the index and data file both indexes name.
    std::vector<std::string> shared{};
    // The names files were set aside as, or the staged files removed.
    std::vector<std::string> kept{};
    FileFault fault = FileFault::None;  // the default-folder kinds
};

// The one sentence that tells the user of damage.
std::string DamageText(const Damage& damage);

// The fault of a default-folder finding as told after its file's name:
// "is damaged (...)", "can't be read (...)".
std::string FaultText(const Damage& damage);

// Whether the sentence of damage starts with the name of its file: what is
// said about that file (as opposed to a change cut off and put right).
bool NamesFileFirst(DamageKind kind);

}  // namespace marevo
