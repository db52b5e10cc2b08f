#pragma once

// Counts how many QML bindings a burst of property notifications reaches:
// every NOTIFY signal of the watched objects is connected to one slot, which
// adds the signal's receivers (QML binding endpoints included) at each emission.

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QSet>

class NotifyCounter : public QObject
{
    Q_OBJECT
public:
    long long notifications = 0; // NOTIFY signals emitted
    long long reached = 0;       // binding endpoints they reached

    void watch(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        QSet<int> seen;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaMethod signal = meta->property(i).notifySignal();
            if (!signal.isValid() || seen.contains(signal.methodIndex()))
                continue;
            seen.insert(signal.methodIndex());
            connect(object, signal, this, metaObject()->method(metaObject()->indexOfSlot("hit()")));
        }
    }

public slots:
    void hit()
    {
        const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
        ++notifications;
        reached += receiversOf(sender(), signal) - 1; // less this counter
    }

private:
    // QObject::receivers is protected; reach it through a derived class.
    struct Access : QObject {
        static int count(const QObject *o, const QByteArray &signature)
        {
            return (o->*(&Access::receivers))(signature.constData());
        }
    };
    static int receiversOf(const QObject *o, const QMetaMethod &signal)
    {
        return Access::count(o, QByteArray("2") + signal.methodSignature());
    }
};
