/*
 * Hosts one inline QML item in a window for render tests. load() prepends the QtQuick,
 * QtQuick.Controls and Mosswick.Ui imports, creates the item under a fixed qrc URL, parents it to
 * the window's content item and shows the window. grab() then reads the window back.
 */
#include "qml_scene.h"

#include <QQmlComponent>
#include <QTest>

namespace mosswick {

QmlScene::QmlScene(QSize size, QColor clear)
{
    m_window.resize(size);
    m_window.setColor(clear);
}

QQuickItem *QmlScene::load(const QByteArray &qml)
{
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Mosswick.Ui\n" + qml,
                      QUrl(QStringLiteral("qrc:/inline/Scene.qml")));
    QObject *object = component.create();
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        m_errors = component.errorString();
        delete object;
        return nullptr;
    }
    // Because the item is owned here, a second load() deletes the first item.
    m_root.reset(item);
    item->setParentItem(m_window.contentItem());
    m_window.show();
    m_window.requestActivate();
    if (!QTest::qWaitForWindowExposed(&m_window))
        m_errors = QStringLiteral("window not exposed");
    // Focus-dependent looks (a focused field) need an active window; not fatal.
    (void)QTest::qWaitForWindowActive(&m_window, 1000);
    return item;
}

QImage QmlScene::grab()
{
    return m_window.grabWindow().convertToFormat(QImage::Format_ARGB32);
}

} // namespace mosswick
