#pragma once

// Plain-text clipboard behind two methods, so the controller can be tested
// with a fake.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace mosswick {

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // None when the clipboard holds no text or cannot be read.
    virtual QCoro::Task<std::optional<QString>> readText() = 0;
    // False when the write failed.
    virtual QCoro::Task<bool> writeText(QString text) = 0;
};

} // namespace mosswick
