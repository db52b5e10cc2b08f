#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace mosswick {

std::optional<int> handleCommandLine(int argc, char *argv[])
{
    // Read without an application object: help and version need no display,
    // and a throwaway QCoreApplication would run Qt's clean-up routines when it
    // goes, which unregister the accessibility factories the Qt Quick libraries
    // installed at load time (the window would then be empty to screen readers).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Finds clean CDN edge addresses for your own VLESS server.\n"
                       "Settings are kept in quorvel_scanner_prefs.json beside the program when its\n"
                       "folder is writable and not a system folder (/usr, /opt), else in the user's\n"
                       "configuration folder (~/.config/Mosswick/).\n"
                       "Shortcuts: Ctrl+Enter starts or stops a scan; Ctrl+Shift+C generates and\n"
                       "copies the configs."));
    // Not addHelpOption(): its --help-all lists Qt's own options, which this
    // program does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "mosswick: %s Try --help.\n", qPrintable(parser.errorText()));
        return 1;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "mosswick: Unexpected argument '%s'. Try --help.\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return 1;
    }
    if (parser.isSet(help)) {
        // With no application object the parser names the program by a placeholder.
        QString text = parser.helpText();
        text.replace(QLatin1String("<executable_name>"), arguments.value(0, QStringLiteral("mosswick")));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace mosswick
