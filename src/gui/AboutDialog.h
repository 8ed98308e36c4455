// SPDX-License-Identifier: GPL-3.0-or-later
// The About window (tlxAbout): the version, the usage statistics of
// Telex.Ini, two notices, the pictures, and the e-mail and web links, lit
// while the mouse is on them and opened by a click.
#pragma once

#include <QDialog>
#include <array>

#include "core/Settings.h"

class QLabel;

namespace marevo {

inline constexpr int kAboutLabelCount = 17;

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    // Reads the statistics of settings.ini(); secondsNow is the time of day,
    // for the minutes of the run so far.
    AboutDialog(const Settings& settings, double secondsNow, QWidget* parent = nullptr);

    // Label1(n), n in 0..16 (indices the window doesn't use are null).
    QLabel* Label1(int n) const { return labels_.at(static_cast<std::size_t>(n)); }
    // Whether link label n (3: e-mail, 15: web) is lit: underlined and blue.
    bool LinkLit(int n) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void BuildPictures();
    void BuildLabels(const Settings& settings, double secondsNow);
    void BuildSeparators();
    // A link is a control: Tab reaches it and Enter opens it.
    QLabel* AddLabel(int n, const QString& text, QRect place, bool link = false);
    // The hover step of a mouse move over Label1(n).
    void HoverLabel(int n);
    void SetLink(int n, bool lit);
    void Click(int n);

    std::array<QLabel*, kAboutLabelCount> labels_{};
    bool linkHover_ = false;
};

}  // namespace marevo
