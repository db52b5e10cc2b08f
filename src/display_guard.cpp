/*
 * While a DisplayGuard lives, Qt's messages are held instead of printed. A fatal message ends the
 * process with one line saying why no window could open. The destructor puts the previous handler
 * back and replays the held messages in order, with their context. The handler and the held list
 * are file-level state shared by every guard.
 */
#include "display_guard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace mosswick {

namespace {

struct HeldMessage {
    QtMsgType type;
    // Copied because the context's pointers need not outlive the handler call; null stays distinct
    // from empty so the replay can pass nullptr again.
    QByteArray category, file, function; // null where the context had none
    int line;
    QString text;
};

const char *orNull(const QByteArray &bytes)
{
    return bytes.isNull() ? nullptr : bytes.constData();
}

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> held;

QString whyNoWindow()
{
    // With neither variable set, the reason is known without looking at the held messages.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)");
    // The platform plugin says why it failed ("could not connect to display
    // :5") before Qt gives up; its fatal text only says that it gave up.
    for (auto it = held.crbegin(); it != held.crend(); ++it) {
        // The latest warning or critical message wins, and only its first line is used.
        if (it->type == QtWarningMsg || it->type == QtCriticalMsg)
            return QStringLiteral("cannot open the window: ") + it->text.section(u'\n', 0, 0);
    }
    return QStringLiteral("cannot open the window: no display could be opened");
}

void holdOrFail(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "mosswick: %s\n", qPrintable(whyNoWindow()));
        // _Exit does not flush stdio, so the reason is flushed first.
        std::fflush(stderr);
        // Ends at once, without exit handlers or static destructors, so nothing follows the
        // one-line reason.
        std::_Exit(1);
    }
    held.append({type, QByteArray(context.category), QByteArray(context.file), QByteArray(context.function),
                 context.line, text});
}

} // namespace

DisplayGuard::DisplayGuard()
{
    // The handler in place before is kept so the destructor can restore it.
    previousHandler = qInstallMessageHandler(holdOrFail);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(previousHandler);
    // The list is emptied before replay, and the replay reaches the restored handler through
    // qt_message_output.
    const QList<HeldMessage> messages = std::exchange(held, {});
    for (const HeldMessage &m : messages) {
        const QMessageLogContext context(orNull(m.file), m.line, orNull(m.function), orNull(m.category));
        qt_message_output(m.type, context, m.text);
    }
}

} // namespace mosswick
