/*
 * Turns a PKCS#12 file and its password into a Leitura, and the server's times and error codes
 * into Portuguese text for the user. The functions keep no state between calls. The dialog calls
 * ler() for the file, and the others for the server's answers; both date texts go through
 * dataHoraLocal(), so an unreadable time ends as "-" in either.
 */
#include "receiving/CertificadoPublico.h"

#include "app/Relogio.h"
#include "app/Segredos.h"
#include "server/ApiHttp.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace CertificadoPublico {

// `leitura` is filled only when the import succeeds; on false it keeps what the caller put there.
bool ler(const QString& caminho, QByteArray& senha, Leitura* leitura, bool* arquivoAbriu)
{
    QFile arquivo(caminho);
    *arquivoAbriu = QFileInfo(caminho).isFile() && arquivo.open(QIODevice::ReadOnly);
    if (!*arquivoAbriu) {
        Segredos::apagar(senha);
        return false;
    }
    QSslKey chave;
    QSslCertificate certificado;
    QList<QSslCertificate> cadeia;
    // importPkcs12() demands places for the key and the chain; neither is used afterwards. The SSL
    // check comes first, so that without SSL support this counts as a failed import.
    const bool importou = QSslSocket::supportsSsl()
        && QSslCertificate::importPkcs12(&arquivo, &chave, &certificado, &cadeia, senha);
    chave.clear();
    // Done before the checks below, so that their returns cannot skip it.
    Segredos::apagar(senha);
    arquivo.close();
    if (!importou || certificado.isNull())
        return false;

    leitura->titular = certificado.subjectInfo(QSslCertificate::CommonName).join(QLatin1Char(' '));
    leitura->emissor = certificado.issuerInfo(QSslCertificate::CommonName).join(QLatin1Char(' '));
    leitura->validade = certificado.expiryDate().toLocalTime();
    // An unreadable expiry counts as not expired; the dialog then shows the date as "-".
    leitura->vencido = leitura->validade.isValid() && leitura->validade < Relogio::agora();
    // The leaf alone: never the key, never a chain certificate.
    const QByteArray pem = certificado.toPem();
    // Anything but a plain certificate block becomes an empty PEM while ler() still returns true,
    // so the caller must test `pem` before using it.
    leitura->pem
        = pem.startsWith("-----BEGIN CERTIFICATE-----") && !pem.contains("PRIVATE") ? pem : QByteArray();
    return true;
}

// A time ending in Z or an offset is converted: 17:05Z at three hours behind UTC becomes 14:05.
// One without either is taken as already local.
QDateTime dataHoraLocal(const QString& iso)
{
    QDateTime d = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return d.isValid() ? d.toLocalTime() : QDateTime();
}

QString textoData(const QString& iso)
{
    const QDateTime d = dataHoraLocal(iso);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

QString textoDiaHora(const QString& iso)
{
    const QDateTime d = dataHoraLocal(iso);
    // The h between hours and minutes is quoted; bare, Qt would read it as another hour field.
    return d.isValid()
        ? d.toString(QStringLiteral("dd/MM")) + QStringLiteral(" às ") + d.toString(QStringLiteral("HH'h'mm"))
        : QStringLiteral("-");
}

// Tests go from the most specific to the vaguest: no usable answer, then the code in `erro`, then
// the HTTP status. A code with no text of its own ends with the status number.
QString mensagemDeErro(int status, const QJsonObject& r, const QString& erroRede)
{
    const QString semServidor = ApiHttp::textoSemServidor(status, r, erroRede);
    if (!semServidor.isEmpty())
        return semServidor;
    const QString erro = r.value(QLatin1String("erro")).toString();
    const auto e = [&erro](std::initializer_list<const char*> codigos) {
        for (const char* c : codigos)
            if (erro == QLatin1String(c))
                return true;
        return false;
    };
    if (e({ "certificado_vencido" }))
        return QStringLiteral(
            "Este certificado está vencido. Renove-o antes de continuar (o banco não aceita "
            "certificado vencido).");
    if (e({ "certificado_ainda_nao_valido" }))
        return QStringLiteral(
            "Este certificado ainda não começou a valer. Confira a data do seu computador ou aguarde.");
    if (e({ "certificado_de_autoridade" }))
        return QStringLiteral(
            "Este arquivo é de uma autoridade certificadora, não o seu certificado. Escolha o "
            ".pfx da sua empresa (e-CNPJ) ou o seu (e-CPF).");
    if (e({ "certificado_sem_documento", "certificado_documento_divergente" }))
        return QStringLiteral(
            "O certificado não traz um CNPJ ou CPF válido do padrão ICP-Brasil. Ele precisa ser "
            "um e-CNPJ ou e-CPF do tipo A1.");
    if (e({ "certificado_ilegivel", "formato_invalido" }))
        return QStringLiteral(
            "O servidor não conseguiu ler o certificado. Tente de novo; se continuar, fale com a equipe.");
    if (e({ "certificado_grande" }))
        return QStringLiteral("O certificado é maior do que o esperado. Fale com a equipe do Orvela.");
    if (e({ "muitos_certificados" }))
        return QStringLiteral("Muitos certificados diferentes extraídos hoje. Tente de novo amanhã.");
    if (e({ "payload_invalido" }))
        return QStringLiteral("O recado pode ter até %1 caracteres.").arg(kMaxRecado);
    if (e({ "certificado_nao_encontrado" }))
        return QStringLiteral("Certificado não encontrado. Extraia o certificado de novo.");
    if (e({ "link_vencido" }))
        return QStringLiteral("O prazo de 7 dias terminou. Extraia o certificado de novo.");
    if (e({ "muitos_avisos" }))
        return QStringLiteral(
            "O certificado já foi enviado para a equipe muitas vezes hoje. Você poderá enviar "
            "novamente em %1.")
            .arg(textoDiaHora(r.value(QLatin1String("pode_avisar_equipe_em")).toString()));
    const QString mensagem = r.value(QLatin1String("mensagem")).toString();
    // Shows the server's own text; without one the case falls through to the general texts below.
    if (e({ "smtp_recusou" }) && !mensagem.isEmpty())
        return mensagem;
    if (e({ "certificado_nao_configurado" }))
        return QStringLiteral("Não foi possível enviar para a equipe agora. Tente mais tarde.");
    // Placed after the code tests so that a 429 carrying `muitos_avisos` keeps its own text with
    // the next allowed time.
    if (status == 429 || e({ "muitas_requisicoes" }))
        return QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos.");
    if (e({ "consultorio_inativo" }))
        return QStringLiteral("Este consultório está inativo no servidor.");
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

} // namespace CertificadoPublico
