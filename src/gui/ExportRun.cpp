// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ExportRun.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <memory>

namespace marevo {
namespace {

// Long enough that a small export comes and goes without a flash of a
// dialog, short enough that a long one is seen to have started.
int progressDelay = 400;
// How often the bar follows the worker.
constexpr int kTickMilliseconds = 100;

// Progress as the worker tells it and the window reads it: plain counters,
// so that the worker never waits for the window.
class SharedProgress : public ExportProgress {
  public:
    // Runs on the worker thread. Each counter is atomic on its own, so neither side ever waits for
    // the other, but done and total are read separately and may come from different calls.
    void Progress(std::size_t done, std::size_t total) override {
        total_.store(total, std::memory_order_relaxed);
        done_.store(done, std::memory_order_relaxed);
    }
    // Polled by the export; the dialog's cancelRequested sets it, and nothing resets it during one
    // run.
    bool Cancelled() override { return cancelled_.load(std::memory_order_relaxed); }

    std::atomic<std::size_t> done_{0}, total_{0};
    std::atomic<bool> cancelled_{false};
};

}  // namespace

int ExportProgressDelay() {
    return progressDelay;
}

void SetExportProgressDelay(int milliseconds) {
    progressDelay = milliseconds;
}

// The flags give the dialog a title bar, a system menu and a close box; the close box ends in
// reject like Cancel does.
ExportProgressDialog::ExportProgressDialog(const QString& file, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      file_(QDir::toNativeSeparators(file)) {
    setObjectName(QStringLiteral("exportProgress"));
    setWindowTitle(QStringLiteral("Export"));
    if (parent != nullptr)
        setWindowIcon(parent->windowIcon());
    // Application-modal, so no window of the program takes input until RunExport's loop ends.
    setWindowModality(Qt::ApplicationModal);

    what_ = new QLabel(this);
    what_->setObjectName(QStringLiteral("exportProgressText"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("exportProgressBar"));
    bar_->setAccessibleName(QStringLiteral("Telexes written"));
    bar_->setMinimumWidth(360);
    what_->setBuddy(bar_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("exportCancel"));
    // Enter presses Cancel as well.
    cancel_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &ExportProgressDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(what_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    // Starts in the busy state: nothing has been counted yet.
    ShowProgress(0, 0);
}

void ExportProgressDialog::ShowProgress(std::size_t done, std::size_t total) {
    // Once Cancel has been pressed, later ticks must not overwrite the "Cancelling" text.
    if (!cancel_->isEnabled())
        return;
    if (total == 0) {
        // Loading the folder, or laying out a PDF: no telex written yet.
        what_->setText(QStringLiteral("Exporting to %1…").arg(file_));
        // A range of 0 to 0 makes the bar show motion without a value.
        bar_->setRange(0, 0);
        return;
    }
    what_->setText(
        QStringLiteral("Exporting %1 of %2 telexes to %3…").arg(done).arg(total).arg(file_));
    bar_->setRange(0, static_cast<int>(total));
    bar_->setValue(static_cast<int>(done));
}

// Cancel, Escape and the close box never close the dialog here: they only disable Cancel and ask
// the worker to stop. The dialog goes when RunExport's loop ends, and a second request returns at
// once.
void ExportProgressDialog::reject() {
    if (!cancel_->isEnabled())
        return;
    cancel_->setEnabled(false);
    what_->setText(QStringLiteral("Cancelling: %1 will not be written…").arg(file_));
    emit cancelRequested();
}

// On Windows the wide string avoids a code-page round trip; elsewhere encodeName gives the bytes
// the system uses for file names.
std::filesystem::path PathOfChosenFile(const QString& file) {
#ifdef _WIN32
    return std::filesystem::path(file.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(file).toStdString());
#endif
}

ExportRunResult RunExport(QWidget* parent, const std::function<TelexesToExport()>& gather,
                          ExportFormat format, const QString& file) {
    const std::filesystem::path target = PathOfChosenFile(file);
    SharedProgress progress;
    ExportRunResult result;
    std::exception_ptr failure;
    // The lambda holds progress, result and failure by reference; they stay alive because
    // worker->wait() runs before RunExport returns.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            TelexesToExport chosen = gather();
            result.telexes = chosen.telexes.size();
            result.outside = std::move(chosen.outside);
            // Nothing gathered: no file is touched, telexes stays 0 and outcome keeps its Written
            // default.
            if (!chosen.telexes.empty())
                result.outcome = ExportTelexes(chosen.telexes, format, target, true, progress);
        } catch (...) {
            // An exception can't cross threads, so it is kept and thrown again after wait().
            failure = std::current_exception();
        }
    }));

    // The user's keys and clicks wait for the moment; the window still paints.
    QEventLoop moment;
    QObject::connect(worker.get(), &QThread::finished, &moment, &QEventLoop::quit);
    // Whichever comes first ends the moment: the worker finishing, or the delay (400 ms unless a
    // test changed it).
    QTimer::singleShot(progressDelay, &moment, &QEventLoop::quit);
    worker->start();
    // Painting and timers still run; keys and clicks stay queued.
    moment.exec(QEventLoop::ExcludeUserInputEvents);

    QEventLoop rest;
    // Connected before the isFinished check: finished is emitted on the worker thread and queued
    // to this loop, so a finish right after the check still quits rest.
    QObject::connect(worker.get(), &QThread::finished, &rest, &QEventLoop::quit);
    if (!worker->isFinished()) {
        ExportProgressDialog dialog(QFileInfo(file).fileName(), parent);
        dialog.setToolTip(QDir::toNativeSeparators(file));
        QObject::connect(&dialog, &ExportProgressDialog::cancelRequested,
                         [&progress] { progress.cancelled_ = true; });
        QTimer tick;
        // Every 100 ms the window copies the counters into the dialog; the worker never touches a
        // widget.
        QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
            dialog.ShowProgress(progress.done_.load(std::memory_order_relaxed),
                                progress.total_.load(std::memory_order_relaxed));
        });
        tick.start(kTickMilliseconds);
        dialog.show();
        // show(), not exec(): this loop drives the modal dialog and ends only when the worker has
        // finished.
        rest.exec();
    }
    // Joins the thread even when it ended within the moment, before result and failure are read
    // and the QThread is deleted.
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

}  // namespace marevo
