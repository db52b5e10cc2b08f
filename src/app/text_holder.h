#pragma once

// An editable text value that an input field binds to both ways. A change of
// value notifies (textChanged); only edits made by the user also emit
// userEdited, so text set from code never counts as typing.

#include <QObject>
#include <QString>

namespace mosswick {

class TextHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit TextHolder(QString text = {}, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    // Called by the view for keystrokes and pastes into the field.
    Q_INVOKABLE void userEdit(const QString &text);

signals:
    void textChanged();
    void userEdited(const QString &text);

private:
    QString m_text;
};

// Trimming for text read from a field: Unicode White_Space and U+FEFF at both ends.
QString trimField(const QString &text);

} // namespace mosswick
