#pragma once

// A window holding one inline QML item of the ui module, for render tests and
// benchmarks. The item is given without imports; QtQuick, QtQuick.Controls and
// Mosswick.Ui are imported for it.

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

namespace mosswick {

class QmlScene
{
public:
    // `clear` shows wherever nothing is drawn; a loud colour makes gaps visible.
    explicit QmlScene(QSize size, QColor clear = QColor(0xFF, 0x00, 0xFF));

    // Creates the item and shows the window; nullptr (see errors()) on failure.
    QQuickItem *load(const QByteArray &qml);
    QImage grab();
    QQuickWindow &window() { return m_window; }
    QString errors() const { return m_errors; }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    QString m_errors;
};

} // namespace mosswick
