// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's hold on its archive: opening the work folder, taking
// the archive over when the program that held it has gone, telling the user
// once that it is read-only and what damage reading it found, the offer to
// put back an interrupted re-filter, and the work at the start and the end
// of a run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace marevo {

class Archive;
class ArchiveSession;
class FailureGuard;
class Settings;
class View;

class SessionController {
  public:
    SessionController(ArchiveSession& session, Settings& settings, View& view, QWidget* window,
                      FailureGuard& guard);

    // Reads the settings (then settingsRead runs) and the archive of the
    // work folder, and shows its folder table and first folder; says so when
    // the work folder Telex.Ini names can't be used and another is.
    void Start(const std::vector<std::string>& args, const std::function<void()>& settingsRead);
    // Opens the archive of the work folder for this window, which takes its
    // lock; without it (another Marevo holds it, the folder can't be
    // written) the archive is read-only. Reads the folder table.
    void Open();
    // Lets go of the archive: the user chose a folder without one.
    void CloseFor(const std::filesystem::path& workFolder);
    // Whether a command that changes the archive is refused: it is open
    // read-only. When the program that held it has gone, the window takes
    // it over and shows it as it is now, and the user chooses again (the
    // command is refused all the same: the selection may name another telex
    // by now).
    bool RefusesWrite(std::string_view caption);
    // Runs after the archive was taken over and read again.
    void OnRetaken(std::function<void()> retaken) { retaken_ = std::move(retaken); }
    // Tells the user once that the archive is read-only and why, and what
    // damage reading its folder table found, after news when there is any.
    void TellState(std::string news = {});
    // Offers to put back the folders whose re-filter was interrupted.
    void OfferRestore();
    // Writes the loaded folder, the counters and this search history back,
    // once per run, and tells the user what could not be written.
    void Shutdown(const std::vector<std::string>& searchHistory);
    // The shutdown work has begun: the window is going.
    bool Exiting() const { return exiting_; }

  private:
    // After a write was refused because another program held the lock:
    // takes it when that program has gone, reads the archive again and says
    // so (true), else false.
    bool Retake();

    ArchiveSession& session_;
    Archive& archive_;
    Settings& settings_;
    View& view_;
    QWidget* window_;
    FailureGuard& guard_;
    std::function<void()> retaken_;
    bool exiting_ = false;
    bool settingsRead_ = false;  // the start read Telex.Ini
};

}  // namespace marevo
