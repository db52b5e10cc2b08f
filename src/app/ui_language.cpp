#include "app/ui_language.h"

#include <QLocale>

#include <array>

namespace mosswick {

namespace {

// The stored keys, in Choice's order.
const std::array<const char *, 4> kChoiceKeys{"system", "en", "fa", "zh_CN"};

int choiceOfKey(const std::string &key)
{
    for (std::size_t i = 0; i < kChoiceKeys.size(); ++i)
        if (key == kChoiceKeys[i])
            return int(i);
    return UiLanguage::System;
}

} // namespace

UiLanguage::UiLanguage(PrefsStore prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(std::move(prefs))
{
    const Json stored = m_prefs.read();
    const auto key = stored.find("language");
    if (key != stored.end() && key->is_string())
        m_choice = choiceOfKey(key->get<std::string>());
}

QString UiLanguage::codeFor(int choice, const QString &systemCode)
{
    if (choice <= System || choice >= int(kChoiceKeys.size()))
        return systemCode;
    return QString::fromLatin1(kChoiceKeys[std::size_t(choice)]);
}

QString UiLanguage::code() const
{
    return m_catalogues.code().isEmpty() ? codeFor(m_choice, systemCatalogueCode()) : m_catalogues.code();
}

QStringList UiLanguage::choiceNames() const
{
    // Each language by its own name, so it can be found whatever is shown now.
    return {tr("System"), QStringLiteral("English"), QStringLiteral("فارسی"), QStringLiteral("中文")};
}

void UiLanguage::apply()
{
    // Shown numbers keep Latin digits in every language: addresses and delays
    // are compared with other clients' and typed back as they read.
    if (QLocale::system().zeroDigit() != QLatin1String("0"))
        QLocale::setDefault(QLocale::c());
    m_catalogues.load(codeFor(m_choice, systemCatalogueCode()));
    m_catalogues.install();
    emit changed();
}

void UiLanguage::choose(int choice)
{
    if (choice < System || choice >= int(kChoiceKeys.size()) || choice == m_choice)
        return;
    m_choice = choice;
    m_prefs.merge({{"language", kChoiceKeys[std::size_t(choice)]}});
    apply();
}

} // namespace mosswick
