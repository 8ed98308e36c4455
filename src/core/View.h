// SPDX-License-Identifier: GPL-3.0-or-later
// What the archive logic asks of whatever shows it: the main window in the
// desktop program, the terminal in marevo-cli, a recorder in the tests. The
// logic never reaches a widget; it calls these.
#pragma once

#include <string>
#include <vector>

namespace marevo {

enum class MessageIcon { Information, Warning, Critical };

// What an operation on the archive (an import, a re-filter, a search, the
// start) may tell and ask while it runs: progress in the status line and the
// telex display, the total, a question, a message. What is shown once it is
// done (which folder, which lists) the front end decides from what the
// operation returns.
class OperationView {
  public:
    virtual ~OperationView() = default;

    // The status line along the bottom of the main window.
    virtual void ShowStatus(const std::string& text) = 0;
    // Something that went wrong beside a command that did its work (a usage
    // counter not kept): told without stopping anyone, in the status line,
    // and in a terminal on standard error.
    virtual void ShowWarning(const std::string& text) { ShowStatus(text); }
    // The telex display; shown (repainted) at once, so it also tells progress.
    virtual void ShowTelexText(const std::string& text) = 0;
    // The figure beside "Telexes in folder:", repainted at once.
    virtual void ShowTotalTelexes(long long total) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
};

// A front end's whole view: what operations tell, and the folder list, which
// only the front end fills (src/session/FolderList.h), after an operation.
class View : public OperationView {
  public:
    // The folder list: entries with a caption and a folder number, kept sorted
    // by caption without regard to letter case. Filling it shows nothing.
    virtual void ClearFolderList() = 0;
    virtual void AddFolderEntry(const std::string& caption, int folder) = 0;
    // Selects the entry of that folder number (none when no entry has it) and
    // shows that folder: it is read into memory and its lists are filled.
    // The window's own signals carry only the user's choices.
    virtual void ShowFolder(int folder) = 0;
};

// A view that shows nothing: answers its questions with a preset answer and
// keeps what it was told, for the command line and the tests.
class QuietView : public View {
  public:
    bool answer = true;
    std::string status, telexText;
    long long total = 0;
    std::vector<std::string> questions, messages;
    std::vector<std::pair<std::string, int>> folderEntries;
    int selectedFolder = -1;
    int refreshes = 0;  // folders shown

    void ShowStatus(const std::string& text) override { status = text; }
    void ShowTelexText(const std::string& text) override { telexText = text; }
    void ShowTotalTelexes(long long value) override { total = value; }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    void ShowMessage(const std::string& text, MessageIcon) override { messages.push_back(text); }
    void ClearFolderList() override {
        folderEntries.clear();
        selectedFolder = -1;
    }
    void AddFolderEntry(const std::string& caption, int folder) override {
        folderEntries.emplace_back(caption, folder);
    }
    void ShowFolder(int folder) override {
        ++refreshes;
        selectedFolder = -1;
        for (const auto& entry : folderEntries) {
            if (entry.second == folder)
                selectedFolder = folder;
        }
    }
};

}  // namespace marevo
