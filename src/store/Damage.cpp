// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Damage.h"

namespace marevo {
namespace {

// Wording for a file that can't be read: an empty reason drops the parentheses, so "" gives "can't
// be read" and "access denied" gives "can't be read (access denied)".
std::string Unreadable(const std::string& reason) {
    return reason.empty() ? "can't be read" : "can't be read (" + reason + ")";
}

// Joins the names with ", " and puts no separator after the last: {"Ships.Tx1", "Ships.Tx2"} gives
// "Ships.Tx1, Ships.Tx2", and an empty list gives "".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// "Ships.Tx1, the data file of Ships.Tx2, "
std::string DataOf(const Damage& damage) {
    // Here file is the data file and other its index; the trailing ", " lets the caller append the
    // fault straight after.
    return damage.file + ", the data file of " + damage.other + ", ";
}

}  // namespace

// Only the fault field decides the wording. None gives "", and DataMissing names the missing data
// file from other, not from reason.
std::string FaultText(const Damage& damage) {
    switch (damage.fault) {
        case FileFault::None:
            return {};
        case FileFault::Damaged:
            return "is damaged (" + damage.reason + ")";
        case FileFault::Unreadable:
            return Unreadable(damage.reason);
        case FileFault::DataMissing:
            return "lists telexes whose data file " + damage.other + " is missing";
    }
    // Reached only for a fault value outside the enumerators, such as one cast from an integer; it
    // is worded like None.
    return {};
}

// These four kinds open with "A rename", "A move", "A change" or "A delete", not with a file name.
// Any other kind falls to the default and counts as naming its file first.
bool NamesFileFirst(DamageKind kind) {
    switch (kind) {
        case DamageKind::RenameFinished:
        case DamageKind::MoveFinished:
        case DamageKind::ChangeFinished:
        case DamageKind::ChangesUndone:
            return false;
        default:
            return true;
    }
}

// Each case builds one sentence from file and only the fields its kind uses; the remaining fields
// are ignored.
std::string DamageText(const Damage& damage) {
    const std::string& file = damage.file;
    switch (damage.kind) {
        case DamageKind::IndexDamaged:
            return file + " is damaged (" + damage.reason + "): its folder is left out.";
        case DamageKind::IndexUnreadable:
            return file + " " + Unreadable(damage.reason) +
                   ": its folder is left out until it can.";
        case DamageKind::SharedFiles:
            // The shared names come from shared, e.g. {"Ships.Tx1", "Ships.Tx2"} reads
            // "(Ships.Tx1, Ships.Tx2)".
            return file + " names the files of " + damage.other + " (" + Listed(damage.shared) +
                   "): it is left out, so that no telex of that folder is lost.";
        case DamageKind::RenameUnderWay:
            return file +
                   " is being renamed, or its rename was cut off: its folder is left out until the "
                   "archive is opened for writing.";
        case DamageKind::RewriteUnderWay:
            return file +
                   " is being rewritten, or its rewrite was cut off: its folder is left out until "
                   "the archive is opened for writing.";
        case DamageKind::DataMissing:
            return DataOf(damage) + "is missing: the folder is left out.";
        case DamageKind::DataUnreadable:
            return DataOf(damage) + Unreadable(damage.reason) +
                   ": the folder is left out until it can.";
        case DamageKind::DefaultDataUnreadable:
            return DataOf(damage) + Unreadable(damage.reason) +
                   ": the default folder can't be shown or take telexes until it can.";
        case DamageKind::DefaultUnreadable:
            // The default-folder kinds take their middle from FaultText, so "is damaged", "can't
            // be read" or the missing data file is chosen by the fault field, not by the kind.
            return file + " " + FaultText(damage) +
                   ": the default folder is left out until it can.";
        case DamageKind::DefaultLeftOut:
            return file + " " + FaultText(damage) + ": it is left out.";
        case DamageKind::DefaultShownEmpty:
            return file + " " + FaultText(damage) +
                   "; the archive is read-only, so the default folder shows empty.";
        case DamageKind::DefaultSetAside: {
            // kept[0] is the name the index was set aside as. A second entry names its data file:
            // {"A.bak", "B.bak"} reads "kept as A.bak, with its data file as B.bak".
            std::string kept = damage.kept.empty() ? std::string() : damage.kept[0];
            if (damage.kept.size() > 1)
                kept += ", with its data file as " + damage.kept[1];
            return file + " " + FaultText(damage) + ". It is kept as " + kept +
                   "; the telexes it lists are not shown. A new, empty default folder was made.";
        }
        case DamageKind::OrphanDataSetAside:
            // Here file is the data file and other its missing index; every set-aside name in kept
            // is listed.
            return file + " holds telexes but its index " + damage.other +
                   " is missing, so no telex of it is listed. It is kept as " +
                   Listed(damage.kept) + ". A new, empty default folder was made.";
        case DamageKind::TimesNotDates:
            return file + " lists a telex whose time is no date (" + damage.reason +
                   "): the folder is shown, but a re-filter, a restore, a move from or to it "
                   "and the duplicate check refuse it while it does.";
        case DamageKind::RenameFinished:
            // Here file is the old index name and other the new one, as FinishRename fills them.
            return "A rename of " + file + " to " + damage.other +
                   " was cut off after it was written whole; it has been finished.";
        case DamageKind::MoveFinished:
            return "A move of a telex from " + file + " to " + damage.other +
                   " was cut off after it was written whole; it has been finished.";
        case DamageKind::ChangeFinished:
            return "A change of " + file +
                   " was cut off after it was written whole; it has been finished.";
        case DamageKind::SignDamaged:
            return file + " is damaged (" + damage.reason +
                   "): it is left as it is, and so are the files it would change.";
        case DamageKind::ChangesUndone:
            // No file of its own is named; the removed staged files are listed from kept.
            return "A delete or move was cut off before it was written whole; it has been undone, "
                   "and the telexes are where they were before it (" +
                   Listed(damage.kept) + " removed).";
    }
    // Reached only for a kind value outside the enumerators, which gets an empty sentence.
    return {};
}

}  // namespace marevo
