#pragma once

// The translations of one language: the window's own catalogue (built into
// the program under :/i18n/) and Qt's (its dialogs, the command line's
// "Usage:"), from Qt's translations folder.

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

namespace mosswick {

// "fa" or "zh_CN" for a locale that reads one of those, else "en". Traditional
// Chinese falls back to English: there is no catalogue for it.
QString catalogueCodeFor(const QLocale &locale);
// The code of the system's first interface language that has a catalogue
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), else "en".
QString systemCatalogueCode();

class LanguageCatalogues
{
public:
    LanguageCatalogues();
    ~LanguageCatalogues();
    LanguageCatalogues(const LanguageCatalogues &) = delete;
    LanguageCatalogues &operator=(const LanguageCatalogues &) = delete;

    // Loads `code`'s catalogues in place of the ones held; false when the
    // window's own is missing (the source texts then stand).
    bool load(const QString &code);
    const QString &code() const { return m_code; }

    // Through the held catalogues without installing them: the window's own
    // first, then Qt's; the source text when neither has it.
    QString translate(const char *context, const char *sourceText, int n = -1) const;

    // Puts the held catalogues in (or takes them out of) the application's
    // chain; installing sends the language change to the application.
    void install();
    void uninstall();

private:
    QString m_code;
    std::unique_ptr<QTranslator> m_own;
    std::unique_ptr<QTranslator> m_qt;
    bool m_installed = false;
};

} // namespace mosswick
