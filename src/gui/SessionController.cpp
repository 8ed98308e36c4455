// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/SessionController.h"

#include <QApplication>

#include "core/Dates.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "gui/FailureGuard.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "rules/FilterFolder.h"
#include "session/ArchiveSession.h"
#include "session/FolderList.h"
#include "session/Startup.h"

namespace marevo {

// archive_ is bound once to the Archive that session.archive() returns here, so every later call
// works on that same object.
SessionController::SessionController(ArchiveSession& session, Settings& settings, View& view,
                                     QWidget* window, FailureGuard& guard)
    : session_(session),
      archive_(session.archive()),
      settings_(settings),
      view_(view),
      window_(window),
      guard_(guard) {}

void SessionController::Start(const std::vector<std::string>& args,
                              const std::function<void()>& settingsRead) {
    // The settings are read before the hook runs and before Open, because Open takes its work
    // folder from them. settingsRead_ is set only once StartProgram has returned, so a start that
    // fails there leaves Shutdown from writing Telex.Ini back.
    guard_.Run("Starting Marevo", [&] {
        StartProgram(settings_, args, view_, SecondsSinceMidnight(), Now());
        settingsRead_ = true;
        settingsRead();
        Open();
        ShowFolderTable(archive_, view_);
    });
    // Before anything is imported into the folder used in its place.
    if (const std::string missing = MissingWorkFolderText(settings_); !missing.empty())
        Prompts::Message(window_, DisplayText(missing), QMessageBox::Warning);
}

void SessionController::Open() {
    // The session tries to take the work folder's lock for writing; the text passed with it names
    // this window to the session.
    session_.Open(settings_.workFolder(), ArchiveSession::Access::WriteWhenFree,
                  "the Marevo window");
}

void SessionController::CloseFor(const std::filesystem::path& workFolder) {
    session_.CloseFor(workFolder);
}

// Once the archive is read-only, the answer is always true; only the path to it differs. With a
// holder recorded and a successful Retake, Retake has already told the user, so no second message
// follows. A holder still running, or no holder at all, gets the read-only warning with its
// reason.
bool SessionController::RefusesWrite(std::string_view caption) {
    if (!archive_.readOnly())
        return false;
    if (!session_.Holder().empty() && Retake())
        return true;
    Prompts::Message(window_,
                     DisplayText("\"" + std::string(caption) +
                                 "\" changes the archive, which is open read-only: " +
                                 archive_.readOnlyReason() + "."),
                     QMessageBox::Warning);
    return true;
}

bool SessionController::Retake() {
    // Kept before the takeover, so the messages below can still name the program that held the
    // archive.
    const std::string holder = session_.Holder();
    if (!session_.TakeOverWhenFree())
        return false;
    // The other writer changed the files behind this window's back: the
    // table and the shown folder are read again, nothing loaded is kept.
    std::string shown;
    // The shown folder is remembered by its index file, not its position, because re-reading the
    // table may place it elsewhere. A shownFolder of -1 or one past the table leaves shown empty.
    if (archive_.shownFolder() >= 0 && archive_.shownFolder() < archive_.folderCount())
        shown = archive_.folder(archive_.shownFolder()).indexFile;
    const bool read = guard_.Run("Reading the archive again", [&] {
        archive_.ReadFolderTable();
        FillFolderList(archive_, view_);
        view_.ShowTotalTelexes(archive_.totalTelexes());
        // Folder 1 is shown when no folder has the remembered index file; the last match wins
        // otherwise. For example, a folder at position 3 that is now at 2 is shown as 2.
        int folder = 1;
        for (int f = 0; f < archive_.folderCount(); ++f) {
            if (archive_.folder(f).indexFile == shown)
                folder = f;
        }
        view_.ShowFolder(folder);
    });
    // The takeover happened but the window's data may be stale: the session goes back to read-only
    // under the old holder's name. The command stays refused either way.
    if (!read) {
        // What the window holds may not be what is on disk: it writes
        // nothing, and a later command tries again.
        session_.StayReadOnly("it could not be read again after " + holder + " ended", holder);
        return true;
    }
    // The hook is optional and runs only when OnRetaken set one.
    if (retaken_)
        retaken_();
    TellState("The archive in " + NameOfPath(archive_.workFolder()) + " is no longer in use by " +
              holder +
              ". It has been read again and can be changed now; choose the telex "
              "and the command again.");
    return true;
}

// Two parts make up the text: the read-only reason and each damage found. If either is present, a
// warning is shown with news placed first. News alone gives an information box, and nothing at all
// shows no box.
void SessionController::TellState(std::string news) {
    std::string text;
    if (archive_.readOnly()) {
        text = "The archive in " + NameOfPath(archive_.workFolder()) +
               " is open read-only: " + archive_.readOnlyReason() +
               ". You can browse and search it; commands that change it are refused.";
    }
    if (!archive_.problems().empty()) {
        if (!text.empty())
            text += "\n\n";
        text += "Some files of the archive in " + NameOfPath(archive_.workFolder()) +
                " are not as they should be:";
        for (const Damage& problem : archive_.problems()) text += "\n\n" + DamageText(problem);
    }
    if (!text.empty()) {
        Prompts::Message(window_, DisplayText(news.empty() ? text : news + "\n\n" + text),
                         QMessageBox::Warning);
    } else if (!news.empty()) {
        Prompts::Message(window_, DisplayText(news), QMessageBox::Information);
    }
}

void SessionController::OfferRestore() {
    // Restoring writes the folder, so a read-only archive is not offered it.
    if (archive_.readOnly())
        return;
    guard_.Run("Putting a folder back", [&] {
        for (const int folder : FoldersWithBackups(archive_)) {
            // Both backups[0] and backups[1] are read, so each folder FoldersWithBackups names
            // must have at least two backups.
            const auto backups = BackupsOf(archive_, folder);
            const std::string name = archive_.folder(folder).name;
            // Each folder is asked about on its own; a No only skips that folder.
            if (!Prompts::Question(window_,
                                   DisplayText("A re-filter of " + name +
                                               " was interrupted. Put the folder back as it was "
                                               "before, from its backups " +
                                               NameOfPath(backups[0].filename()) + " and " +
                                               NameOfPath(backups[1].filename()) + " ?")))
                continue;
            const std::string said = RestoreFolder(archive_, folder, settings_.names());
            // The folders are reloaded before the message, so the window already shows the
            // restored folder when the user reads what was done.
            LoadFolders(archive_, view_);
            Prompts::Message(window_, DisplayText(said), QMessageBox::Information);
        }
    });
}

void SessionController::Shutdown(const std::vector<std::string>& searchHistory) {
    // exiting_ is set before any other check, so a second call does nothing, even in a run that
    // never read its settings.
    if (exiting_)
        return;
    exiting_ = true;
    // Settings never read (Telex.Ini could not be) are not written back
    // over the file: the run knows neither its work folder nor its counts.
    if (!settingsRead_)
        return;
    // The history goes into the settings before SaveAndExit, so it is among what is saved.
    settings_.SetSearchHistory(searchHistory);
    const std::vector<std::string> failures =
        SaveAndExit(archive_, settings_, SecondsSinceMidnight());
    if (failures.empty())
        return;
    // Said before the window goes: a folder that could not be written must
    // not look saved.
    std::string text = "Marevo could not save everything:";
    for (const std::string& failure : failures) text += "\n\n" + failure;
    Prompts::Message(window_, DisplayText(text), QMessageBox::Warning);
}

}  // namespace marevo
