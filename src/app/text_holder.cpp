/*
 * Holds a field's text and notifies only on real changes, and trims field input at both ends by
 * the Unicode White_Space set plus U+FEFF.
 */
#include "app/text_holder.h"

namespace mosswick {

TextHolder::TextHolder(QString text, QObject *parent)
    : QObject(parent)
    , m_text(std::move(text))
{
}

void TextHolder::setText(const QString &text)
{
    // Writing the same text returns here, so a two-way binding echoing its value back fires no
    // textChanged.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void TextHolder::userEdit(const QString &text)
{
    setText(text);
    // Emitted even when setText returned early, so the edit handler still sees every user edit.
    emit userEdited(text);
}

namespace {

bool isWhiteSpaceProperty(char16_t c)
{
    // The Unicode White_Space property (all of it lies in the BMP), plus the BOM.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000 || c == 0xFEFF;
}

} // namespace

QString trimField(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpaceProperty(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhiteSpaceProperty(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace mosswick
