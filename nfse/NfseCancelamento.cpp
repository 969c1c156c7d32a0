#include "nfse/NfseCancelamento.h"

#include "nfse/NfseAssinatura.h"
#include "nfse/NfseCancelamentosAceitos.h"
#include "nfse/NfseDescricao.h"
#include "nfse/NfseJson.h"
#include "nfse/NfseSefin.h"
#include "nfse/NfseTabelas.h"

#include "db/EspacoEmDisco.h"
#include "db/Transacao.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QSqlError>
#include <QSqlQuery>

namespace Nfse {
namespace {

QString prefixoMotivo(const QString& codigo)
{
    if (codigo == QLatin1String("1"))
        return QStringLiteral("Erro na emissão: ");
    if (codigo == QLatin1String("2"))
        return QStringLiteral("Serviço não prestado: ");
    return QStringLiteral("Outros: ");
}

const QString kMarcarAqui = QStringLiteral(
    "\"Marcar como cancelada\" (numa nota deste mês, a opção \"Já cancelei esta nota no site do Emissor "
    "Nacional (só marcar aqui)\")");

// The record of a cancellation the service accepted is what lets its kept
// file go, so it must outlive a power cut, which a commit under the
// database's usual "synchronous = NORMAL" may not: the write-ahead log is
// forced to disk only at its next checkpoint. While this lives, every commit
// on the default connection is forced to disk before it returns; the usual
// setting comes back when it ends, whatever became of the commit. The
// setting cannot change inside a transaction: this begins before one and
// ends after it.
class RegistroDuravel {
public:
    RegistroDuravel()
    {
        QSqlQuery q;
        if (q.exec(QStringLiteral("PRAGMA synchronous")) && q.next())
            m_anterior = q.value(0).toInt();
        q.finish();
        if (m_anterior < 0 || !q.exec(QStringLiteral("PRAGMA synchronous = FULL")))
            qWarning().noquote() << "[Nfse] o registro do cancelamento não pôde ser forçado ao disco:"
                                 << q.lastError().text();
    }
    ~RegistroDuravel()
    {
        QSqlQuery q;
        if (m_anterior >= 0 && !q.exec(QStringLiteral("PRAGMA synchronous = %1").arg(m_anterior)))
            qWarning().noquote() << "[Nfse] sincronização do banco não voltou ao normal:"
                                 << q.lastError().text();
    }
    RegistroDuravel(const RegistroDuravel&) = delete;
    RegistroDuravel& operator=(const RegistroDuravel&) = delete;

private:
    int m_anterior = -1;
};

// The entry of a note whose record is committed goes; a file that cannot be
// removed is met again by the next start, which finds the note so cancelled
// and only removes it.
void esquecerRegistrado(const QString& chave)
{
    QString erro;
    if (!esquecerCancelamentoAceito(chave, &erro))
        qWarning().noquote()
            << "[Nfse] cancelamento registrado; o arquivo guardado fica para o próximo início:" << erro;
}

enum class Registro {
    Feito, // the note is now 'cancelada' with the entry's motive and event
    JaFeito, // it already was (an earlier run stopped before forgetting the entry)
    Outro, // no such note, or a note that is neither 'emitida' nor so cancelled
    Falhou, // the database did not take it
};

// The note of a kept cancellation becomes 'cancelada' with the entry's
// motive, event document and moment, in one transaction; the entry is
// forgotten only once that is committed. A note found already so cancelled
// is not written again: the cancellation is on record once.
Registro registrar(const CancelamentoAceito& a, QString* erro)
{
    Registro r = Registro::Falhou;
    {
        const RegistroDuravel duravel;
        Transacao t(QSqlDatabase::database(), true);
        if (!t.ativa()) {
            *erro = t.erro();
            return Registro::Falhou;
        }
        QSqlQuery q;
        q.prepare(
            QStringLiteral("SELECT situacao, cancelamento_motivo, cancelamento_xml_gz_b64 FROM nfse_notas "
                           "WHERE id = ? AND chave_acesso = ?"));
        q.addBindValue(a.idNota);
        q.addBindValue(a.chaveAcesso);
        if (!q.exec()) {
            *erro = q.lastError().text();
            return Registro::Falhou;
        }
        const bool achou = q.next();
        const QString situacao = achou ? q.value(0).toString() : QString();
        const bool jaFeito = situacao == QLatin1String("cancelada") && q.value(1).toString() == a.motivo
            && q.value(2).toString() == a.eventoXmlGzB64;
        q.finish();
        if (jaFeito)
            r = Registro::JaFeito;
        else if (situacao != QLatin1String("emitida"))
            return Registro::Outro;
        else if (!marcarCancelada(a.idNota, a.motivo, a.eventoXmlGzB64, erro, a.aceitoEm)
            || !t.confirmar(erro))
            return Registro::Falhou;
        else
            r = Registro::Feito;
    }
    esquecerRegistrado(a.chaveAcesso);
    return r;
}

bool queixaDeEsquema(const QString& texto)
{
    return texto.contains(QLatin1String("esquema"), Qt::CaseInsensitive)
        || texto.contains(QLatin1String("schema"), Qt::CaseInsensitive)
        || texto.contains(QLatin1String("RNG")) || texto.contains(QLatin1String("E1235"));
}

void tratarRespostaCancelamento(const PedidoHttp::Resposta& r, int idNota,
    const std::shared_ptr<NfseCore::Certificado>& certificado, const QString& ambiente, const QString& chave,
    const QString& codigoMotivo, const QString& textoMotivo, bool versao100, const RetornoSefin& retorno)
{
    const QJsonObject resposta = objetoResposta(r.corpo);
    QString erros = juntarMensagens(resposta, QStringLiteral("erros"));
    if (erros.isEmpty() && r.status > 299 && !r.corpo.isEmpty())
        erros = resumoCorpo(r.corpo);
    const QString textoStatus = erroSefin(r);

    if (r.status >= 200 && r.status <= 299 && erros.isEmpty()) {
        const CancelamentoAceito aceito { idNota, chave, prefixoMotivo(codigoMotivo) + textoMotivo,
            campoJson(resposta, QStringLiteral("eventoXmlGZipB64")).toString(), agora() };
        // The service's event exists nowhere else: it is on disk before the
        // update, which may wait for the write lock or never finish (a kill,
        // a power cut), and the next start records it from there. A file that
        // cannot be written does not stop the update.
        QString erroArquivo;
        const bool guardado = guardarCancelamentoAceito(aceito, &erroArquivo);
        if (!guardado)
            qWarning().noquote() << "[Nfse] guardar cancelamento aceito:" << erroArquivo;
        QString erro;
        bool registrado = false;
        {
            const RegistroDuravel duravel;
            registrado
                = marcarCancelada(idNota, aceito.motivo, aceito.eventoXmlGzB64, &erro, aceito.aceitoEm);
        }
        if (!registrado) {
            qWarning().noquote() << "[Nfse] marcar cancelada:" << erro;
            if (!guardado) {
                retorno(false,
                    QStringLiteral(
                        "A Sefin aceitou o cancelamento, mas não foi possível registrá-lo aqui (%1) "
                        "nem guardá-lo em arquivo (%2).\nAntes de fechar o Orvela, use %3 para "
                        "completar o registro.")
                        .arg(erro, erroArquivo, kMarcarAqui));
                return;
            }
            retorno(false,
                QStringLiteral(
                    "A Sefin aceitou o cancelamento, mas não foi possível registrá-lo aqui (%1).\nO "
                    "cancelamento ficou guardado e será registrado quando o Orvela for aberto de "
                    "novo. Para completar o registro agora, use %2.")
                    .arg(erro, kMarcarAqui));
            return;
        }
        esquecerRegistrado(chave);
        retorno(true, QStringLiteral("A Sefin aceitou o cancelamento. A nota está cancelada."));
        return;
    }
    if (r.status == 400 && queixaDeEsquema(erros) && !versao100) {
        enviarCancelamento(idNota, certificado, ambiente, chave, codigoMotivo, textoMotivo, true, retorno);
        return;
    }
    if (r.status >= 1 && r.status <= 499) {
        retorno(false,
            QStringLiteral("A Sefin recusou o cancelamento:\n") + (erros.isEmpty() ? textoStatus : erros));
        return;
    }
    QString mensagem = textoStatus;
    if (!erros.isEmpty())
        mensagem += QStringLiteral("\nResposta: ") + erros;
    mensagem += QStringLiteral(
        "\nTente de novo daqui a pouco. Se a Sefin disser que a nota já está cancelada, use "
        "\"Marcar como cancelada\".");
    retorno(false, mensagem);
}

} // namespace

void cancelarNota(int idNota, std::shared_ptr<NfseCore::Certificado> certificado, const QString& codigoMotivo,
    const QString& textoMotivo, RetornoSefin retorno)
{
    garantirTabelas();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT situacao, chave_acesso, ambiente FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next()) {
        retorno(false, QStringLiteral("Nota não encontrada."));
        return;
    }
    if (q.value(0).toString() != QLatin1String("emitida") || q.value(1).toString().isEmpty()) {
        retorno(false, QStringLiteral("Só dá para cancelar uma nota emitida."));
        return;
    }
    if (!certificado || certificado->chavePem.empty()) {
        retorno(false, QStringLiteral("O certificado não está aberto."));
        return;
    }
    enviarCancelamento(idNota, std::move(certificado), q.value(2).toString(), q.value(1).toString(),
        codigoMotivo, textoMotivo, false, std::move(retorno));
}

void enviarCancelamento(int idNota, std::shared_ptr<NfseCore::Certificado> certificado,
    const QString& ambiente, const QString& chave, const QString& codigoMotivo, const QString& textoMotivo,
    bool versao100, RetornoSefin retorno)
{
    NfseCore::PedidoCancelamento p;
    p.tpAmb = ambiente.toStdString();
    p.dhEvento = dhEmiAgora().toStdString();
    p.verAplic = versaoAplicativo().toStdString();
    p.tipoAutor = certificado->documento.size() == 11 ? "CPF" : "CNPJ";
    p.autor = certificado->documento;
    p.chNFSe = chave.toStdString();
    p.cMotivo = codigoMotivo.toStdString();
    p.xMotivo = limparTexto(textoMotivo, false, 255, Medida::BytesUtf8).toStdString();
    p.versao100 = versao100;
    std::string erro;
    const std::string assinado = NfseCore::eventoCancelamento(p, *certificado, erro);
    if (assinado.empty()) {
        retorno(false, QString::fromStdString(erro));
        return;
    }
    const QJsonObject corpo = corpoDocumento(
        QStringLiteral("pedidoRegistroEventoXmlGZipB64"), QByteArray::fromStdString(assinado));
    auto* rede = new QNetworkAccessManager;
    const QString url = urlBase(ambiente) + QStringLiteral("/nfse/") + chave + QStringLiteral("/eventos");
    enviarSefin(rede, requisicaoSefin(url, *certificado), "POST", corpo, [=](const PedidoHttp::Resposta& r) {
        rede->deleteLater();
        tratarRespostaCancelamento(
            r, idNota, certificado, ambiente, chave, codigoMotivo, textoMotivo, versao100, retorno);
    });
}

bool marcarCancelada(int idNota, const QString& motivo, const QString& eventoXmlGzB64, QString* erro,
    const QString& canceladaEm)
{
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "UPDATE nfse_notas SET situacao = 'cancelada', cancelada_em = ?, cancelamento_motivo = ?, "
        "cancelamento_xml_gz_b64 = ?, email_situacao = CASE WHEN email_situacao = 'fila' THEN '' ELSE "
        "email_situacao END WHERE id = ?"));
    q.addBindValue(canceladaEm.isEmpty() ? agora() : canceladaEm);
    q.addBindValue(motivo);
    q.addBindValue(eventoXmlGzB64);
    q.addBindValue(idNota);
    if (!q.exec()) {
        if (erro)
            *erro = EspacoEmDisco::textoDoErro(q.lastError());
        return false;
    }
    if (q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("o registro da nota não mudou");
        return false;
    }
    return true;
}

bool marcarCanceladaFora(int idNota, const QString& explicacao)
{
    garantirTabelas();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT situacao, chave_acesso FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next() || q.value(0).toString() != QLatin1String("emitida"))
        return false;
    QString erro;
    // A cancellation accepted here earlier is completed with its own motive
    // and event document, not recorded as one made elsewhere.
    if (const auto aceito = cancelamentoAceito(idNota, q.value(1).toString())) {
        q.finish();
        if (registrar(*aceito, &erro) == Registro::Feito)
            return true;
        qWarning().noquote() << "[Nfse] marcar cancelada:" << erro;
        return false;
    }
    QString motivo = QStringLiteral("Cancelada fora do Orvela (site do Emissor Nacional)");
    if (!explicacao.trimmed().isEmpty())
        motivo += QStringLiteral(": ") + explicacao.trimmed();
    if (!marcarCancelada(idNota, motivo, QString(), &erro)) {
        qWarning().noquote() << "[Nfse] marcar cancelada:" << erro;
        return false;
    }
    return true;
}

void registrarCancelamentosAceitos()
{
    const QList<CancelamentoAceito> guardados = cancelamentosAceitos();
    if (guardados.isEmpty())
        return;
    garantirTabelas();
    for (const CancelamentoAceito& a : guardados) {
        QString erro;
        switch (registrar(a, &erro)) {
        case Registro::Feito:
            qInfo().noquote() << "[Nfse] cancelamento aceito pela Sefin registrado agora: nota" << a.idNota;
            break;
        case Registro::JaFeito:
            break;
        case Registro::Outro:
            qWarning().noquote()
                << "[Nfse] cancelamento aceito pela Sefin sem nota emitida que o receba: nota" << a.idNota
                << "chave" << a.chaveAcesso << "- o arquivo fica guardado";
            break;
        case Registro::Falhou:
            qWarning().noquote() << "[Nfse] registrar cancelamento guardado:" << erro;
            break;
        }
    }
}

void testarCertificadoNaSefin(
    const QString& ambiente, std::shared_ptr<NfseCore::Certificado> certificado, RetornoSefin retorno)
{
    auto* rede = new QNetworkAccessManager;
    const QString url = urlBase(ambiente) + QStringLiteral("/dps/DPS") + QString(42, QLatin1Char('0'));
    enviarSefin(rede, requisicaoSefin(url, *certificado), "HEAD", QJsonObject(),
        [rede, certificado, retorno](const PedidoHttp::Resposta& r) {
            rede->deleteLater();
            const bool aceito = r.status == 200 || r.status == 404;
            if (retorno)
                retorno(aceito,
                    aceito ? QStringLiteral("A Sefin Nacional aceitou o certificado.") : erroSefin(r));
        });
}

} // namespace Nfse
