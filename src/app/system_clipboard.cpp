/*
 * Reads and writes plain text on the desktop clipboard through QClipboard, reporting failure as no
 * text or as false rather than erroring.
 */
#include "app/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace mosswick {

QCoro::Task<std::optional<QString>> SystemClipboard::readText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    // A missing clipboard, missing data or data with no text form all give nullopt, so callers can
    // tell nothing from an empty string.
    if (!data || !data->hasText())
        co_return std::nullopt;
    co_return data->text();
}

QCoro::Task<bool> SystemClipboard::writeText(QString text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        co_return false;
    clipboard->setText(text);
    co_return true;
}

} // namespace mosswick
