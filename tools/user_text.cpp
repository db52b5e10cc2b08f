#include "user_text.h"

namespace mosswick::cli {

QString quoted(const QString &text)
{
    constexpr qsizetype kMostShown = 200;
    QString shown;
    shown.reserve(std::min(text.size(), kMostShown) + 2);
    shown += u'\'';
    for (qsizetype i = 0; i < text.size() && i < kMostShown; ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            shown += c;
    }
    shown += u'\'';
    if (text.size() > kMostShown)
        shown += QStringLiteral("...");
    return shown;
}

} // namespace mosswick::cli
