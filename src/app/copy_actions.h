#pragma once

// Copying to the clipboard: one address, the top five, one config row, or
// every row's link, with the short-lived marks of what was just copied.

#include "app/app_timings.h"
#include "app/clipboard.h"
#include "app/config_builder.h"
#include "app/scan_session.h"
#include "app/server_intake.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace mosswick {

class CopyActions : public QObject
{
    Q_OBJECT

    // The links last copied by "Generate & copy", one per line.
    Q_PROPERTY(QString generatedText READ generatedTextForView NOTIFY generatedTextChanged)
    // The builder row whose link was just copied, -1 when none.
    Q_PROPERTY(int copiedRow READ copiedRowForView NOTIFY copiedRowChanged)
    // The address just copied, empty when none.
    Q_PROPERTY(QString copiedIp READ copiedIpForView NOTIFY copiedIpChanged)

public:
    CopyActions(Clipboard &clipboard, const ServerIntake &intake, const ScanSession &session,
                const ConfigBuilder &builder, const AppTimings &timings, QObject *parent = nullptr);

    const std::optional<QString> &generatedText() const { return m_generatedText; }
    const std::optional<int> &copiedRow() const { return m_copiedRow; }
    const std::optional<QString> &copiedIp() const { return m_copiedIp; }

    // False when the clipboard write failed (the caller stops there).
    QCoro::Task<bool> copyTextTask(QString text, std::optional<QString> message = std::nullopt);
    // Copies one address and marks it as copied; `toast` shows only once the
    // clipboard holds it.
    // The row's link as copying it gives, for its QR code; empty without an address.
    Q_INVOKABLE QString rowLink(int index);
    Q_INVOKABLE void copyIp(const QString &ip, const QString &toast = {});
    QCoro::Task<> copyIpTask(QString ip, QString toast = {});
    Q_INVOKABLE void copyTop5();
    QCoro::Task<> copyTop5Task();
    Q_INVOKABLE void copyRowConfig(int index);
    QCoro::Task<> copyRowConfigTask(int index);
    Q_INVOKABLE void generateAndCopy();
    QCoro::Task<> generateAndCopyTask();

signals:
    void generatedTextChanged();
    void copiedRowChanged();
    void copiedIpChanged();
    void toast(const QString &message);

private:
    std::optional<QStringList> buildLinks(const QStringList &addresses);
    std::optional<QStringList> linksForRows(const QList<ConfigRow> &rows);
    // (Re)starts the one timer of `key`; `reset` runs when it fires.
    void scheduleFeedbackReset(const QString &key, Millis hold, std::function<void()> reset);

    QString generatedTextForView() const { return m_generatedText.value_or(QString()); }
    int copiedRowForView() const { return m_copiedRow.value_or(-1); }
    QString copiedIpForView() const { return m_copiedIp.value_or(QString()); }

    Clipboard &m_clipboard;
    const ServerIntake &m_intake;
    const ScanSession &m_session;
    const ConfigBuilder &m_builder;
    const AppTimings m_timings;

    std::optional<QString> m_generatedText;
    std::optional<int> m_copiedRow;
    std::optional<QString> m_copiedIp;
    QHash<QString, QTimer *> m_feedbackTimers;
};

} // namespace mosswick
