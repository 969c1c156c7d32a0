#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Nfse {

// One stored note (a row of `nfse_notas`) as the invoice dialogs show it.
// NULL texts read as empty, NULL numbers as 0.
struct Nota {
    QString competencia; // "yyyy-MM"
    QString ambiente; // "1" production, "2" test
    double valor = 0;
    QString situacao;
    QString chaveAcesso;
    QString nDps;
    QString emitidaEm;
    QString mensagens;
    QStringList sessoes; // appointment keys (chaveSessao); never an empty one
    int id = 0;
    QString emailSituacao;
    QString emailMensagem;
    QString emailEnviadoEm;
    QString competenciaNota;
};

// Every note of the patient, of both environments and in every situation,
// newest competência first and, within one, newest first. Empty when there
// is none or the query fails.
QList<Nota> notasDoPaciente(int idPaciente);

// The reasons for replacing an issued note as (code, text), the general one
// ("99") first.
QList<QPair<QString, QString>> motivosSubstituicao();

// The address of the note's page on the national portal's public
// consultation: the host of the "nfse/url_consulta" setting (the portal's by
// default), "/ConsultaPublica/?tpc=1&chave=" and the access key as given.
QString urlConsultaPublica(const QString& chaveAcesso);

} // namespace Nfse
