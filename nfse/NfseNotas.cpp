/*
 * Reads a patient's stored notes and supplies two fixed things for working with them: the
 * replacement reasons and a note's public address. Only the note list touches the database, so it
 * alone makes sure of the tables first.
 */
#include "nfse/NfseNotas.h"

#include "nfse/NfseTabelas.h"
#include "server/Rede.h"

#include <QSqlQuery>
#include <QVariant>

namespace Nfse {

QList<Nota> notasDoPaciente(int idPaciente)
{
    // Comes before the query is prepared, because the SELECT names columns that garantirTabelas
    // adds to older databases.
    garantirTabelas();
    QSqlQuery q;
    // The loop below reads these columns by position, so a new one belongs at the end of the list;
    // inserted earlier, it would shift the indexes after it.
    q.prepare(
        QStringLiteral("SELECT competencia, ambiente, valor, situacao, chave_acesso, n_dps, emitida_em, "
                       "mensagens, sessoes, id, COALESCE(email_situacao, ''), "
                       "COALESCE(email_mensagem, ''), COALESCE(email_enviado_em, ''), "
                       "COALESCE(competencia_nota, '') FROM nfse_notas WHERE id_paciente = ? "
                       "ORDER BY competencia DESC, id DESC"));
    q.addBindValue(idPaciente);
    QList<Nota> notas;
    if (!q.exec())
        return notas;
    while (q.next()) {
        const auto texto = [&q](int coluna) { return q.value(coluna).toString(); };
        Nota n;
        n.competencia = texto(0);
        n.ambiente = texto(1);
        n.valor = q.value(2).toDouble();
        n.situacao = texto(3);
        n.chaveAcesso = texto(4);
        n.nDps = texto(5);
        n.emitidaEm = texto(6);
        n.mensagens = texto(7);
        // Splitting an empty text would otherwise give a list with one empty key; skipping empty
        // parts turns "" into no keys and "a,,b" into two.
        n.sessoes = texto(8).split(QLatin1Char(','), Qt::SkipEmptyParts);
        n.id = q.value(9).toInt();
        n.emailSituacao = texto(10);
        n.emailMensagem = texto(11);
        n.emailEnviadoEm = texto(12);
        n.competenciaNota = texto(13);
        notas.append(n);
    }
    return notas;
}

QList<QPair<QString, QString>> motivosSubstituicao()
{
    return {
        { QStringLiteral("99"), QStringLiteral("Outros (erro em algum dado da nota)") },
        { QStringLiteral("01"), QStringLiteral("Desenquadramento do Simples Nacional") },
        { QStringLiteral("02"), QStringLiteral("Enquadramento no Simples Nacional") },
        { QStringLiteral("03"), QStringLiteral("Inclusão retroativa de imunidade/isenção") },
        { QStringLiteral("04"), QStringLiteral("Exclusão retroativa de imunidade/isenção") },
        { QStringLiteral("05"), QStringLiteral("Rejeição da nota pelo tomador") },
    };
}

QString urlConsultaPublica(const QString& chaveAcesso)
{
    // The key is appended as it stands, with no percent-encoding.
    return Rede::endereco(QStringLiteral("nfse/url_consulta"), QStringLiteral("https://www.nfse.gov.br"))
        + QStringLiteral("/ConsultaPublica/?tpc=1&chave=") + chaveAcesso;
}

} // namespace Nfse
