#pragma once

// What QML tests get to drive a real AppController: fakes for the clipboard,
// the re-test engine and the subnet scan, and a preferences file in a
// temporary folder. One Harness per test, created from QML.

#include "../app/controller_fixture.h"

#include "history/history_writer.h"

#include <QObject>
#include <QVariant>

#include <memory>

namespace mosswick::testing {

class Harness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(mosswick::AppController *controller READ controller CONSTANT)
    Q_PROPERTY(QStringList clipboardWrites READ clipboardWrites)
    // Where screenshots are kept for review (empty: not kept).
    Q_PROPERTY(QString artifactsDir READ artifactsDir CONSTANT)
    // A folder of the test's own, gone with the harness.
    Q_PROPERTY(QString tempDir READ tempDir CONSTANT)

public:
    explicit Harness(QObject *parent = nullptr);

    AppController *controller() const { return m_fixture.controller.get(); }
    QStringList clipboardWrites() const { return m_fixture.clipboard.writes; }
    QString artifactsDir() const;
    QString tempDir() const { return m_fixture.dir.path(); }
    // A file's whole text, or "(unreadable)".
    Q_INVOKABLE QString readFile(const QString &path) const;
    // Keeps a scan history in the test's folder, as the window does in the user's.
    Q_INVOKABLE void keepHistory();

    // Results the scan of `domain` finishes, in order: {ip, ok, delayMs, afterMs}.
    Q_INVOKABLE void script(const QString &domain, const QVariantList &steps);
    // `count` clean addresses prefix.1, prefix.2, ... with delays from
    // `firstDelayMs` up in steps of `stepMs`, each `afterMs` apart.
    Q_INVOKABLE void scriptRange(const QString &domain, const QString &prefix, int count, int firstDelayMs,
                                 int stepMs, int afterMs);
    Q_INVOKABLE void setClipboard(const QString &text) { m_fixture.clipboard.content = text; }
    // What a re-test of `ip` finds (not clean when never answered), and how long a re-test takes.
    Q_INVOKABLE void answerRetest(const QString &ip, bool ok, int delayMs);
    Q_INVOKABLE void setRetestPause(int ms);
    // What a download through `ip` measures after its re-test (none: it fails).
    Q_INVOKABLE void answerSpeed(const QString &ip, double mbPerSecond);
    // Loads the server fields of a single server with no links.
    Q_INVOKABLE void loadServer(const QString &domain);

private:
    std::unique_ptr<history::HistoryWriter> m_history; // declared first: it outlives the controller
    Fixture m_fixture;
};

} // namespace mosswick::testing
