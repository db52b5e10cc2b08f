#pragma once

// The window's language: the system's, or one the user picked in the
// settings (remembered in the preferences). Switching installs the language's
// catalogues at once; the parts re-emit their texts on `changed`, and the
// window re-evaluates its own.

#include "app/language_catalogues.h"
#include "app/prefs_store.h"

#include <QObject>
#include <QStringList>

namespace mosswick {

class UiLanguage : public QObject
{
    Q_OBJECT
    // The settings' choice: 0 the system's, then English, Persian, Chinese.
    Q_PROPERTY(int choice READ choice NOTIFY changed)
    // The choices' names: "System" in the window's language, the others in their own.
    Q_PROPERTY(QStringList choiceNames READ choiceNames NOTIFY changed)
    // The language in use: "en", "fa" or "zh_CN".
    Q_PROPERTY(QString code READ code NOTIFY changed)

public:
    enum Choice { System, English, Persian, Chinese };
    Q_ENUM(Choice)

    // Reads the stored choice; installs nothing until apply().
    explicit UiLanguage(PrefsStore prefs, QObject *parent = nullptr);

    int choice() const { return m_choice; }
    QStringList choiceNames() const;
    QString code() const;

    // Installs the catalogues of the current choice (needs the application object).
    void apply();
    // Remembers and applies a choice; the same choice again changes nothing.
    Q_INVOKABLE void choose(int choice);

    // The code a choice stands for; `System` follows `systemCode`.
    static QString codeFor(int choice, const QString &systemCode);

signals:
    // After the catalogues changed: every text shown may read differently now.
    void changed();

private:
    PrefsStore m_prefs;
    int m_choice = System;
    LanguageCatalogues m_catalogues;
};

} // namespace mosswick
