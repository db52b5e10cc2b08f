#pragma once

// The lab's download host on a thread of its own, so that what the bench's
// main thread does (or a relay it runs) delays nothing the host serves.

#include "http_responder.h"

#include <QCoreApplication>
#include <QThread>

class ResponderThread
{
public:
    explicit ResponderThread(mosswick::lab::HttpResponder &responder) : m_responder(responder)
    {
        m_thread.start();
        responder.moveToThread(&m_thread);
    }
    ~ResponderThread()
    {
        QThread *home = QCoreApplication::instance()->thread();
        QMetaObject::invokeMethod(&m_responder, [this, home] { m_responder.moveToThread(home); },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ResponderThread(const ResponderThread &) = delete;
    ResponderThread &operator=(const ResponderThread &) = delete;

private:
    mosswick::lab::HttpResponder &m_responder;
    QThread m_thread;
};
