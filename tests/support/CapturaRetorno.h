#pragma once

#include "server/ApiHttp.h"

#include <QtTest>

#include <memory>

// What a call's reply callback received. Shared, so a reply that comes after
// the test function ended writes into something that still exists.
struct CapturaRetorno {
    int vezes = 0;
    int status = -1;
    QJsonObject corpo;
    QString erro;

    static std::shared_ptr<CapturaRetorno> nova() { return std::make_shared<CapturaRetorno>(); }

    static ApiHttp::Retorno em(const std::shared_ptr<CapturaRetorno>& c)
    {
        return [c](int s, const QJsonObject& corpo, const QString& erro) {
            ++c->vezes;
            c->status = s;
            c->corpo = corpo;
            c->erro = erro;
        };
    }

    bool esperar(int ms = 5000) const
    {
        return QTest::qWaitFor([this] { return vezes > 0; }, ms);
    }
};
