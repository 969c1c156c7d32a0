#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

// What a caller says about one notice to the patient, and how those records
// become the "dados" and "referencia" objects of the relay's envelopes. Plain
// values; the writers never fail (what does not read is left out).
namespace ApiAvisos {

// The data a message shows.
struct DadosAviso {
    QString paciente;
    QDate data;
    QString horario; // as the agenda writes it ("14h00"; "14:00" reads too)
    qint64 valorCentavos = -1; // negative: no amount
    QString competencia; // "yyyy-MM"
    QDate vencimento;
    QString pixCopiaCola;
    QString recebimentoCobrancaId; // a bank Pix charge; wins over pixCopiaCola
    QString whatsapp; // the professional's, shown in WhatsApp messages
    QString telefone; // the professional's, shown in e-mails
    QString chaveEnvio; // lets the server recognise a repeated post of this notice
};

// The appointment (or month) a notice is about.
struct ReferenciaConsulta {
    int idPaciente = 0; // 0: none
    QDate data;
    QString horario;
    QString competencia; // used only without a valid date
};

// Options of a WhatsApp send.
struct OpcoesEnvio {
    bool teste = false; // a real send marked as a test
    bool simular = false; // a preview: the server sends nothing
};

// The e-mail that carries an issued invoice with its PDF.
struct NotaFiscalEmail {
    QString paciente;
    QString competencia;
    qint64 valorCentavos = 0;
    QString numeroNfse;
    QString chaveAcesso;
    bool notaTeste = false;
    QString nomeArquivo;
    QByteArray pdf;
};

// The "dados" object: e-mail form ("telefone") when `comTelefone`, WhatsApp
// form ("whatsapp") otherwise.
QJsonObject dadosJson(const DadosAviso& d, bool comTelefone);
// Adds "cancelamento_horas" when `tipo` is exactly "confirmacao" and the
// practice has a cancellation rule. Reads the rule on every call.
void acrescentarCancelamentoHoras(const QString& tipo, QJsonObject& dados);
// dadosJson followed by acrescentarCancelamentoHoras: what every envelope carries.
QJsonObject dadosJsonDoTipo(const QString& tipo, const DadosAviso& d, bool comTelefone);
// The "referencia" object: "id_paciente" as text, then "data" and "horario",
// or, without a valid date, "competencia" when there is one.
QJsonObject referenciaJson(const ReferenciaConsulta& r);

// ---- Small helpers shared by the notices and their callers -------------------

// "HH:mm" of a typed time ("9h05", " 14 H 30 ", "14:30"); empty when it does
// not read or is out of range ("7h5", "24h00", "14:60").
QString horarioIso(const QString& texto);
// The agenda's form "09h05" of a typed or server time; the text unchanged
// when it does not read.
QString horarioLocal(const QString& texto);
// Reais to centavos, a half going away from zero (0.125 gives 13).
qint64 centavos(double reais);
// The first text trimmed, or the second trimmed when the first is blank.
QString primeiroPreenchido(const QString& primeiro, const QString& segundo);
// "segunda-feira, 03/03/2025".
QString dataPorExtenso(const QDate& data);

} // namespace ApiAvisos
