#include "command_line.h"

#include "app/language_catalogues.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace mosswick {

namespace {

const char *const kDescription = QT_TRANSLATE_NOOP(
    "CommandLine",
    "Finds clean CDN edge addresses for your own VLESS server.\n"
    "Settings are kept in quorvel_scanner_prefs.json beside the program when its\n"
    "folder is writable and not a system folder (/usr, /opt), else in the user's\n"
    "configuration folder (~/.config/Mosswick/).\n"
    "Shortcuts: Ctrl+Enter starts or stops a scan; Ctrl+Shift+C generates and\n"
    "copies the configs.");
const char *const kHelpOption = QT_TRANSLATE_NOOP("CommandLine", "Displays this help.");

// The parser words its own lines ("Usage:", "Options:") through the installed
// translators, and there are none without an application object: put Qt's
// catalogue's words in their place.
QString translateQtLines(QString text, const LanguageCatalogues &catalogues)
{
    QStringList lines = text.split(u'\n');
    const QString usage = QStringLiteral("Usage: ");
    for (QString &line : lines) {
        if (line.startsWith(usage)) {
            QString rest = line.mid(usage.size());
            rest.replace(QLatin1String("[options]"), catalogues.translate("QCommandLineParser", "[options]"));
            line = catalogues.translate("QCommandLineParser", "Usage: %1").arg(rest);
        }
        else if (line == QLatin1String("Options:"))
            line = catalogues.translate("QCommandLineParser", "Options:");
        else if (line.endsWith(QLatin1String("Displays version information.")))
            line.replace(QLatin1String("Displays version information."),
                         catalogues.translate("QCommandLineParser", "Displays version information."));
    }
    return lines.join(u'\n');
}

} // namespace

std::optional<int> handleCommandLine(int argc, char *argv[])
{
    // Read without an application object: help and version need no display,
    // and a throwaway QCoreApplication would run Qt's clean-up routines when it
    // goes, which unregister the accessibility factories the Qt Quick libraries
    // installed at load time (the window would then be empty to screen readers).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The terminal's language, read through the catalogues directly: installing
    // them needs the application object this must not create.
    LanguageCatalogues catalogues;
    catalogues.load(systemCatalogueCode());
    QCommandLineParser parser;
    parser.setApplicationDescription(catalogues.translate("CommandLine", kDescription));
    // Not addHelpOption(): its --help-all lists Qt's own options, which this
    // program does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  catalogues.translate("CommandLine", kHelpOption));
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
        QString text = translateQtLines(parser.helpText(), catalogues);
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
