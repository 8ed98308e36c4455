// SPDX-License-Identifier: GPL-3.0-or-later
// The archive session: which lock each way of opening takes, what it says
// when another writer holds it, taking over once that one has gone, and
// letting go for a folder without an archive.
#include <gtest/gtest.h>

#include "session/ArchiveSession.h"
#include "store_support.h"

namespace marevo {
namespace {

using store_test::ScratchFolder;
using store_test::WriteFolder;
namespace fs = std::filesystem;
using Access = ArchiveSession::Access;

TEST(ArchiveSessionTest, EachAccessTakesTheLockItNeeds) {
    ScratchFolder work("session");
    WriteFolder(work.path(), store_test::DefaultFolder(), {"one", "two"});

    // Reading takes no lock and makes nothing, not even the lock file.
    ArchiveSession reader;
    reader.Open(work.path(), Access::Read, {}, "marevo-cli list only reads it", true);
    EXPECT_TRUE(reader.ReadOnly());
    EXPECT_EQ(reader.ReadOnlyReason(), "marevo-cli list only reads it");
    EXPECT_FALSE(reader.HoldsLock());
    EXPECT_EQ(reader.archive().totalTelexes(), 2);
    EXPECT_FALSE(fs::exists(work / kLockFileName));

    ArchiveSession writer;
    writer.Open(work.path(), Access::Write, "marevo-cli import");
    EXPECT_TRUE(writer.HoldsLock());
    EXPECT_FALSE(writer.ReadOnly());

    // A second writer is refused; the window looks instead, saying who writes.
    ArchiveSession second;
    EXPECT_THROW(second.Open(work.path(), Access::Write, "marevo-cli delete"), ArchiveInUse);
    ArchiveSession window;
    window.Open(work.path(), Access::WriteWhenFree, "the Marevo window");
    EXPECT_TRUE(window.ReadOnly());
    EXPECT_EQ(window.Holder().rfind("marevo-cli import (process ", 0), 0u) << window.Holder();
    EXPECT_EQ(window.ReadOnlyReason(), "it is in use by " + window.Holder());
    EXPECT_EQ(window.archive().totalTelexes(), 2);  // it may look
    EXPECT_FALSE(window.TakeOverWhenFree());

    // Once the writer has let go, the window takes the archive over.
    ScratchFolder empty("session-empty");
    writer.CloseFor(empty.path());
    EXPECT_FALSE(writer.HoldsLock());
    EXPECT_TRUE(window.TakeOverWhenFree());
    EXPECT_FALSE(window.ReadOnly());
    EXPECT_TRUE(window.Holder().empty());
    EXPECT_TRUE(window.HoldsLock());
}

TEST(ArchiveSessionTest, AnotherFolderForgetsWhatWasLoaded) {
    ScratchFolder work("session");
    ScratchFolder other("session-other");
    WriteFolder(work.path(), store_test::DefaultFolder(), {"one"});
    WriteFolder(other.path(), store_test::DefaultFolder(), {"a", "b", "c"});

    ArchiveSession session;
    session.Open(work.path(), Access::WriteWhenFree, "the Marevo window");
    session.archive().OpenFolder(1);
    ASSERT_EQ(session.archive().loadedFolder().indexFolder, 1);

    // Written back at the end, a loaded folder of the first archive would
    // land over the second's folder of the same name.
    session.Open(other.path(), Access::WriteWhenFree, "the Marevo window");
    EXPECT_EQ(session.archive().loadedFolder().indexFolder, -1);
    EXPECT_EQ(session.archive().loadedFolder().textFolder, -1);
    EXPECT_EQ(session.archive().totalTelexes(), 3);
    EXPECT_EQ(session.archive().workFolder(), other.path());

    // No archive in a folder: nothing of the last one stays, and its lock is free.
    ScratchFolder empty("session-empty");
    session.archive().OpenFolder(1);
    session.CloseFor(empty.path());
    const Archive& archive = session.archive();
    EXPECT_EQ(archive.folderCount(), 1);
    EXPECT_EQ(archive.folders().size(), 1u);
    EXPECT_EQ(archive.totalTelexes(), 0);
    EXPECT_EQ(archive.totalBytes(), 0);
    EXPECT_EQ(archive.loadedFolder().indexFolder, -1);
    EXPECT_EQ(archive.workFolder(), empty.path());
    EXPECT_FALSE(session.ReadOnly());
    ArchiveSession next;
    EXPECT_NO_THROW(next.Open(other.path(), Access::Write, "marevo-cli import"));
    EXPECT_TRUE(fs::is_empty(empty.path()));
}

}  // namespace
}  // namespace marevo
