#pragma once

#include "app/clipboard.h"

namespace mosswick {

// The desktop clipboard (QClipboard); needs a QGuiApplication.
class SystemClipboard : public Clipboard
{
public:
    QCoro::Task<std::optional<QString>> readText() override;
    QCoro::Task<bool> writeText(QString text) override;
};

} // namespace mosswick
