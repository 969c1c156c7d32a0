#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

class QWidget;

// Hands the public part of an A1 certificate to whoever configures a bank's
// Pix API: the .pfx/.p12 is opened here with its password, its holder,
// issuer and expiry are shown, and only the leaf certificate in PEM goes to
// the maker's server, which keeps it 7 days behind a link and, on request,
// tells the maker's staff. The file, its password, the key and the chain
// never leave this computer and are written nowhere.
namespace CertificadoPublico {

// Runs the modal dialog to its end.
void exportar(QWidget* parent);

// What a PKCS#12 file gave: the leaf certificate in PEM and what is shown of it.
struct Leitura {
    QByteArray pem;
    QString titular;
    QString emissor;
    QDateTime validade; // local time
    bool vencido = false;
};

// Opens the file at `caminho` with `senha` (UTF-8), which is overwritten with
// zeros and emptied whatever happens, as is the private key. False when the
// file does not open (`arquivoAbriu` false) or does not import with a
// certificate; the PEM is empty when the leaf cannot be written without
// anything secret in it.
bool ler(const QString& caminho, QByteArray& senha, Leitura* leitura, bool* arquivoAbriu);

// The Portuguese text of a failed request (status 0: no answer).
QString mensagemDeErro(int status, const QJsonObject& resposta, const QString& erroRede);

// A server time (ISO 8601, milliseconds optional) in local time; invalid when unreadable.
QDateTime dataHoraLocal(const QString& iso);
// "dd/MM/yyyy", or "-" when unreadable.
QString textoData(const QString& iso);
// "07/03 às 14h05", or "-" when unreadable.
QString textoDiaHora(const QString& iso);

constexpr int kMaxRecado = 500;

} // namespace CertificadoPublico
