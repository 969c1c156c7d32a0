#pragma once

#include "receiving/RecebimentosApi.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <memory>

// Every Resultado a receiving call's callback received. Shared, so a reply
// that comes after the test function ended writes into something that still
// exists.
struct CapturaResultado {
    QList<RecebimentosApi::Resultado> lista;
    QEventLoop* laco = nullptr;

    static std::shared_ptr<CapturaResultado> nova() { return std::make_shared<CapturaResultado>(); }

    static RecebimentosApi::Callback em(const std::shared_ptr<CapturaResultado>& c)
    {
        return [c](const RecebimentosApi::Resultado& r) {
            c->lista << r;
            if (c->laco)
                c->laco->quit();
        };
    }

    // Waits for the first reply in an event loop (so that the loopback server
    // and the client answer each other at once, without polling pauses),
    // then a moment more; true when exactly one reply came.
    bool esperarUm(int ms = 5000)
    {
        if (lista.isEmpty()) {
            QEventLoop l;
            laco = &l;
            QTimer::singleShot(ms, &l, &QEventLoop::quit);
            l.exec();
            laco = nullptr;
        }
        QTest::qWait(10);
        return lista.size() == 1;
    }
};
