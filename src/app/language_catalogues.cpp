#include "app/language_catalogues.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace mosswick {

// Qt mirrors the window when the installed catalogue turns this into "RTL".
[[maybe_unused]] static const char *const kLayoutDirection = QT_TRANSLATE_NOOP("QGuiApplication", "QT_LAYOUT_DIRECTION");

QString catalogueCodeFor(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Persian:
        return QStringLiteral("fa");
    case QLocale::Chinese:
        return locale.script() == QLocale::TraditionalChineseScript ? QStringLiteral("en") : QStringLiteral("zh_CN");
    default:
        return QStringLiteral("en");
    }
}

QString systemCatalogueCode()
{
    // Interface languages in the user's order; the first one that is not
    // English-only wins, and English stands when none has a catalogue.
    for (const QString &name : QLocale::system().uiLanguages()) {
        const QLocale locale(name);
        if (locale.language() == QLocale::English)
            return QStringLiteral("en");
        const QString code = catalogueCodeFor(locale);
        if (code != QLatin1String("en"))
            return code;
    }
    return QStringLiteral("en");
}

LanguageCatalogues::LanguageCatalogues() = default;

LanguageCatalogues::~LanguageCatalogues()
{
    uninstall();
}

bool LanguageCatalogues::load(const QString &code)
{
    const bool wasInstalled = m_installed;
    uninstall();
    m_code = code;
    m_own = std::make_unique<QTranslator>();
    const bool found = m_own->load(QStringLiteral(":/i18n/mosswick_") + code);
    if (!found)
        m_own.reset();
    m_qt = std::make_unique<QTranslator>();
    if (code == QLatin1String("en")
        || !m_qt->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_qt.reset();
    if (wasInstalled)
        install();
    return found;
}

QString LanguageCatalogues::translate(const char *context, const char *sourceText, int n) const
{
    for (const auto *translator : {m_own.get(), m_qt.get()}) {
        if (!translator)
            continue;
        QString text = translator->translate(context, sourceText, nullptr, n);
        if (!text.isEmpty())
            return n >= 0 ? text.replace(QLatin1String("%n"), QString::number(n)) : text;
    }
    QString text = QString::fromUtf8(sourceText);
    return n >= 0 ? text.replace(QLatin1String("%n"), QString::number(n)) : text;
}

void LanguageCatalogues::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    // Qt's first, so the window's own is searched first (the last installed wins).
    if (m_qt)
        QCoreApplication::installTranslator(m_qt.get());
    if (m_own)
        QCoreApplication::installTranslator(m_own.get());
    m_installed = true;
}

void LanguageCatalogues::uninstall()
{
    if (!m_installed)
        return;
    m_installed = false;
    if (!QCoreApplication::instance())
        return;
    if (m_own)
        QCoreApplication::removeTranslator(m_own.get());
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
}

} // namespace mosswick
