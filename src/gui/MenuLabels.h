// SPDX-License-Identifier: GPL-3.0-or-later
// The menu labels of the main window with their letter tags: a label lights
// up as the mouse goes over it and triggers its command when clicked;
// Alt+A to Alt+O trigger them from any control of the window, F1 opens help.
#pragma once

#include <QObject>
#include <array>
#include <functional>

#include "gui/Commands.h"

class QLabel;
class QWidget;

namespace marevo {

class CommandTable;

class MenuLabels : public QObject {
  public:
    MenuLabels(QWidget* window, const CommandTable& commands, std::function<void()> help);

    QLabel* Label(int index) const { return labels_.at(static_cast<std::size_t>(index)); }
    // The label the mouse went over last, lit unless the mouse left it for
    // the window's background.
    int HoverIndex() const { return hoverIndex_; }
    bool Lit(int index) const;
    // The mouse is over the window's bare background.
    void Unlight() { SetLit(hoverIndex_, false); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void HoverStep(int index);
    void SetLit(int index, bool lit);
    bool Key(QObject* watched, QEvent* event);

    QWidget* window_;
    const CommandTable& commands_;
    std::function<void()> help_;
    std::array<QLabel*, kCommandCount> labels_{};  // lblMenu
    std::array<QLabel*, kCommandCount> tags_{};    // lblC
    int hoverIndex_ = 0;
    int pressedMenu_ = -1;
};

}  // namespace marevo
