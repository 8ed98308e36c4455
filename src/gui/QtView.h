// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the archive logic sees it: status line, telex display,
// total counter, questions and messages, the folder picker and the folder
// list.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/View.h"
#include "import/Import.h"

namespace marevo {

class Archive;
class MainWindow;

// Text from the core for a widget. Telex and rule texts are Windows-1252
// bytes; file names from the file system are UTF-8. Bytes that form valid
// UTF-8 are taken as such (Windows-1252 text with accents almost never
// does), the rest as Windows-1252. CR LF becomes a line break.
QString DisplayText(std::string_view bytes);

class QtView : public View {
  public:
    explicit QtView(MainWindow& window);

    void ShowStatus(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowTelexText(const std::string& text) override;
    void ShowTotalTelexes(long long total) override;
    bool AskYesNo(const std::string& text) override;
    void ShowMessage(const std::string& text, MessageIcon icon) override;
    // Lets the user pick a folder; "" when cancelled.
    std::string BrowseFolder();

    void ClearFolderList() override;
    void AddFolderEntry(const std::string& caption, int folder) override;
    void ShowFolder(int folder) override;

    // After an import or a re-filter: what stopped it, the shown folder
    // read again (its files may have changed), then the report of a run
    // that was not stopped in the telex display, and the received files an
    // import skipped.
    void ShowImported(const Archive& archive, const ImportReport& report);
    void ShowFiltered(const Archive& archive, const std::vector<int>& counts);

    // Starts watching the telex display for texts put there by others; called
    // once the display exists.
    void WatchDisplay();
    // Puts a progress text held back by ShowTelexText into the display.
    void FlushTelexText();

  private:
    // Whether enough time has passed since the last forced repaint: a long
    // import shows its progress without spending its time on painting.
    bool RepaintDue(QElapsedTimer& last);
    void SetDisplay(const QString& text, bool repaint);
    // Ends a run of progress texts: the held-back one is shown, and the next
    // text is shown at once.
    void EndBurst();

    MainWindow& window_;
    QElapsedTimer textPainted_;
    QElapsedTimer totalPainted_;
    // A run of display texts that come faster than the eye can read: the
    // first few of every interval are shown, the rest held back until the
    // next interval, the next other call of the view, or the event loop.
    QElapsedTimer burstStart_;
    int burstTexts_ = 0;
    std::optional<QString> pendingText_;
    bool flushQueued_ = false;
    bool settingText_ = false;
};

}  // namespace marevo
