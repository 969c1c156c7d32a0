#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// What the company dialog shows of the server's replies, read defensively:
// a key that is missing or of another type reads as empty text or false, and
// entries of a list that are not objects are skipped. No widgets here.
namespace EmpresaDados {

// The most rows a list of the dialog shows; a longer reply is cut there.
constexpr int kMaxLinhas = 1000;

// A value as text: a string as is, a number in decimal, anything else empty.
QString texto(const QJsonObject& objeto, const QString& chave);
// The object under `chave`, or an empty one when it is missing or not an object.
QJsonObject objeto(const QJsonObject& objeto, const QString& chave);
// The array under `chave`, or an empty one.
QJsonArray lista(const QJsonObject& objeto, const QString& chave);
// True only for a JSON true.
bool sim(const QJsonObject& objeto, const QString& chave);

// "nome_fantasia", or "razao_social" when the trade name is empty.
QString nomeDaEmpresa(const QJsonObject& empresa);
// An ISO 8601 date and time (milliseconds and a zone allowed) as local
// "dd/MM/yyyy"; "-" when it does not read.
QString dataDoConvite(const QJsonObject& objeto);

struct Membro {
    QString idSistema;
    QString nome;
    bool dono = false;
    QString status;
    QString convidadoEm; // already shown form
    bool podeEmitirNf = false;
    bool podeReceberPix = false;
    bool vigente() const;
};

struct Convite {
    QString id;
    QString empresa; // trade name, else registered name
    QString cnpj; // display form
    QString convidadoPor;
    QString permissoes; // "emitir NF, receber PIX", or "nenhuma"
    QString data;
};

QList<Membro> membros(const QJsonArray& lista);
QList<Convite> convites(const QJsonArray& lista);

} // namespace EmpresaDados
