// SPDX-License-Identifier: GPL-3.0-or-later
// The words of each kind of damage, as the window and the shell tell them:
// users and scripts read these sentences, so each is pinned whole.
#include <gtest/gtest.h>

#include "store/Damage.h"

namespace marevo {
namespace {

// Each expected sentence is compared whole, so any change to wording, punctuation or spacing fails
// here. Some kinds appear twice to pin how optional fields change the sentence. DataUnreadable is
// shown with and without a reason. DefaultLeftOut is shown with fault Damaged and with
// DataMissing. DefaultSetAside is shown with two kept files and with one.
TEST(DamageTextTest, EachKindIsWordedWhole) {
    using K = DamageKind;
    using F = FileFault;
    // Case pairs a Damage with its exact text. Fields left out of an initializer take their
    // defaults, which is how the variants without a reason or other file are formed.
    struct Case {
        Damage damage;
        // Adjacent string literals below join at compile time into one sentence, so the source
        // line breaks add nothing. A needed space must sit inside a literal, as in "data file "
        // followed by "as".
        const char* text;
    };
    // In C++20, designated initializers must follow Damage's declaration order, so reordering
    // fields in a case stops it compiling. Worked variants: DataUnreadable with no reason drops
    // the parenthesis and reads "can't be read: the folder…". DefaultLeftOut with fault
    // DataMissing names other as the missing data file instead of quoting a reason.
    // DefaultSetAside words a second kept name as "with its data file as …" and omits that clause
    // when only one is kept.
    const Case cases[] = {
        {{.kind = K::IndexDamaged, .file = "/w/Crew.Tx2", .reason = "not an index file"},
         "/w/Crew.Tx2 is damaged (not an index file): its folder is left out."},
        {{.kind = K::IndexUnreadable, .file = "/w/Crew.Tx2", .reason = "Permission denied"},
         "/w/Crew.Tx2 can't be read (Permission denied): its folder is left out until it can."},
        {{.kind = K::SharedFiles,
          .file = "/w/Copy.Tx2",
          .other = "/w/Crew.Tx2",
          .shared = {"Crew.Tx2", "Crew.Tx1"}},
         "/w/Copy.Tx2 names the files of /w/Crew.Tx2 (Crew.Tx2, Crew.Tx1): it is left out, so "
         "that no telex of that folder is lost."},
        {{.kind = K::RenameUnderWay, .file = "Crew.Tx2"},
         "Crew.Tx2 is being renamed, or its rename was cut off: its folder is left out until the "
         "archive is opened for writing."},
        {{.kind = K::RewriteUnderWay, .file = "/w/Crew.Tx2"},
         "/w/Crew.Tx2 is being rewritten, or its rewrite was cut off: its folder is left out until "
         "the archive is opened for writing."},
        {{.kind = K::DataMissing, .file = "/w/Crew.Tx1", .other = "/w/Crew.Tx2"},
         "/w/Crew.Tx1, the data file of /w/Crew.Tx2, is missing: the folder is left out."},
        {{.kind = K::DataUnreadable,
          .file = "/w/Crew.Tx1",
          .other = "/w/Crew.Tx2",
          .reason = "a folder stands in its place"},
         "/w/Crew.Tx1, the data file of /w/Crew.Tx2, can't be read (a folder stands in its "
         "place): the folder is left out until it can."},
        {{.kind = K::DataUnreadable, .file = "/w/Crew.Tx1", .other = "/w/Crew.Tx2"},
         "/w/Crew.Tx1, the data file of /w/Crew.Tx2, can't be read: the folder is left out until "
         "it can."},
        {{.kind = K::TimesNotDates,
          .file = "/w/Crew.Tx2",
          .reason = "record 3 has the time nan, which is no date from 1 Jan 100 to 31 Dec 9999"},
         "/w/Crew.Tx2 lists a telex whose time is no date (record 3 has the time nan, which is "
         "no date from 1 Jan 100 to 31 Dec 9999): the folder is shown, but a re-filter, a "
         "restore, a move from or to it and the duplicate check refuse it while it does."},
        {{.kind = K::DefaultDataUnreadable,
          .file = "/w/Default.Tx1",
          .other = "/w/Default.Tx2",
          .reason = "Input/output error"},
         "/w/Default.Tx1, the data file of /w/Default.Tx2, can't be read (Input/output error): "
         "the default folder can't be shown or take telexes until it can."},
        {{.kind = K::DefaultUnreadable,
          .file = "/w/Default.Tx2",
          .reason = "it is no file",
          .fault = F::Unreadable},
         "/w/Default.Tx2 can't be read (it is no file): the default folder is left out until it "
         "can."},
        {{.kind = K::DefaultLeftOut,
          .file = "/w/Default.Tx2",
          .reason = "bad",
          .fault = F::Damaged},
         "/w/Default.Tx2 is damaged (bad): it is left out."},
        {{.kind = K::DefaultLeftOut,
          .file = "/w/Default.Tx2",
          .other = "/w/Default.Tx1",
          .fault = F::DataMissing},
         "/w/Default.Tx2 lists telexes whose data file /w/Default.Tx1 is missing: it is left out."},
        {{.kind = K::DefaultShownEmpty,
          .file = "/w/Default.Tx2",
          .reason = "bad",
          .fault = F::Damaged},
         "/w/Default.Tx2 is damaged (bad); the archive is read-only, so the default folder shows "
         "empty."},
        {{.kind = K::DefaultSetAside,
          .file = "/w/Default.Tx2",
          .reason = "bad",
          .kept = {"/w/Default.Tx2.damaged", "/w/Default.Tx1.damaged"},
          .fault = F::Damaged},
         "/w/Default.Tx2 is damaged (bad). It is kept as /w/Default.Tx2.damaged, with its data "
         "file "
         "as /w/Default.Tx1.damaged; the telexes it lists are not shown. A new, empty default "
         "folder was made."},
        {{.kind = K::DefaultSetAside,
          .file = "/w/Default.Tx2",
          .other = "/w/Default.Tx1",
          .kept = {"/w/Default.Tx2.damaged2"},
          .fault = F::DataMissing},
         "/w/Default.Tx2 lists telexes whose data file /w/Default.Tx1 is missing. It is kept as "
         "/w/Default.Tx2.damaged2; the telexes it lists are not shown. A new, empty default folder "
         "was made."},
        {{.kind = K::OrphanDataSetAside,
          .file = "/w/Default.Tx1",
          .other = "/w/Default.Tx2",
          .kept = {"/w/Default.Tx1.damaged"}},
         "/w/Default.Tx1 holds telexes but its index /w/Default.Tx2 is missing, so no telex of it "
         "is listed. It is kept as /w/Default.Tx1.damaged. A new, empty default folder was made."},
        {{.kind = K::RenameFinished, .file = "Agents.Tx2", .other = "Brokers.Tx2"},
         "A rename of Agents.Tx2 to Brokers.Tx2 was cut off after it was written whole; it has "
         "been "
         "finished."},
        {{.kind = K::MoveFinished, .file = "Default.Tx2", .other = "Crew.Tx2"},
         "A move of a telex from Default.Tx2 to Crew.Tx2 was cut off after it was written whole; "
         "it has been finished."},
        {{.kind = K::ChangeFinished, .file = "Default.Tx2"},
         "A change of Default.Tx2 was cut off after it was written whole; it has been finished."},
        {{.kind = K::SignDamaged, .file = "Crew.Tx2.move", .reason = "not the record of a move"},
         "Crew.Tx2.move is damaged (not the record of a move): it is left as it is, and so are the "
         "files it would change."},
        {{.kind = K::ChangesUndone, .kept = {"Crew.Tx1.new", "Crew.Tx2.new"}},
         "A delete or move was cut off before it was written whole; it has been undone, and the "
         "telexes are where they were before it (Crew.Tx1.new, Crew.Tx2.new removed)."},
    };
    // There is no SCOPED_TRACE, so a failing case is recognised only by the two texts that
    // EXPECT_EQ prints.
    for (const Case& c : cases) EXPECT_EQ(DamageText(c.damage), c.text);
}

}  // namespace
}  // namespace marevo
