#include "nfse/NfseDanfseDados.h"

#include "nfse/NfseInflar.h"
#include "nfse/NfseTabelas.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

namespace Nfse {

namespace {

using Mapa = QHash<QString, QString>;

const QString kPedido = QStringLiteral("infNFSe/DPS/infDPS/");

// Every text of the document under the path of its elements (the root left
// out, prefixes ignored), the first text of a path winning; signature blocks
// are skipped whole. Stops at the first XML error with what it had gathered.
Mapa lerCaminhos(const QByteArray& xml, QString* idInfNfse)
{
    Mapa mapa;
    QXmlStreamReader leitor(xml);
    QStringList pilha;
    int pular = 0;
    while (!leitor.atEnd()) {
        const QXmlStreamReader::TokenType tipo = leitor.readNext();
        if (tipo == QXmlStreamReader::StartElement) {
            const QString nome = leitor.name().toString();
            if (pular > 0 || nome == QLatin1String("Signature")) {
                ++pular;
                continue;
            }
            if (nome == QLatin1String("infNFSe"))
                *idInfNfse = leitor.attributes().value(QLatin1String("Id")).toString();
            pilha << nome;
        } else if (tipo == QXmlStreamReader::EndElement) {
            if (pular > 0)
                --pular;
            else if (!pilha.isEmpty())
                pilha.removeLast();
        } else if (tipo == QXmlStreamReader::Characters) {
            if (pular > 0 || leitor.isWhitespace() || pilha.size() < 2)
                continue;
            const QString chave = pilha.mid(1).join(QLatin1Char('/'));
            if (!mapa.contains(chave))
                mapa.insert(chave, leitor.text().toString().trimmed());
        }
    }
    return mapa;
}

double numero(const QString& texto)
{
    bool ok = false;
    const double v = texto.toDouble(&ok);
    return ok ? v : 0;
}

QString dataHora(const QString& texto)
{
    if (texto.size() >= 19
        && QDateTime::fromString(texto.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid())
        return texto.mid(8, 2) + QLatin1Char('/') + texto.mid(5, 2) + QLatin1Char('/') + texto.left(4)
            + QLatin1Char(' ') + texto.mid(11, 8);
    return texto;
}

QString endereco(const Mapa& m, const QString& localEmissao)
{
    const auto v = [&m](const char* campo) {
        return m.value(QStringLiteral("infNFSe/emit/enderNac/") + QLatin1String(campo));
    };
    QStringList partes;
    QString rua = v("xLgr");
    if (!rua.isEmpty() && !v("nro").isEmpty())
        rua += QStringLiteral(", ") + v("nro");
    partes << rua << v("xCpl") << v("xBairro");
    QString local = localEmissao;
    if (!v("UF").isEmpty())
        local += QLatin1Char('/') + v("UF");
    partes << local;
    const QString cep = v("CEP");
    if (!cep.isEmpty())
        partes << QStringLiteral("CEP ") + (cep.size() == 8 ? cep.left(5) + QLatin1Char('-') + cep.mid(5) : cep);
    partes.removeAll(QString());
    return partes.join(QStringLiteral(" — "));
}

QString regimeEmPalavras(const QString& codigo)
{
    if (codigo == QLatin1String("1"))
        return QStringLiteral("Não optante do Simples Nacional");
    if (codigo == QLatin1String("2"))
        return QStringLiteral("Simples Nacional — MEI");
    if (codigo == QLatin1String("3"))
        return QStringLiteral("Simples Nacional — ME/EPP");
    return QString();
}

bool falhar(QString* erro, const QString& mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

} // namespace

bool carregarDanfse(int idNota, DadosDanfse* dados, QString* erro)
{
    garantirTabelas();
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT id_paciente, competencia, ambiente, chave_acesso, n_dps, serie, nfse_xml_gz_b64, situacao, "
        "COALESCE(cancelada_em, '') FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next())
        return falhar(erro, QStringLiteral("Nota não encontrada."));

    DadosDanfse d;
    d.idNota = idNota;
    d.idPaciente = q.value(0).toInt();
    d.competencia = q.value(1).toString();
    d.teste = q.value(2).toString() != QLatin1String("1");
    d.chaveAcesso = q.value(3).toString();
    d.nDps = q.value(4).toString();
    d.serie = q.value(5).toString();
    const QString situacao = q.value(7).toString();
    d.substituida = situacao == QLatin1String("substituida");
    d.cancelada = situacao == QLatin1String("cancelada") || d.substituida;
    d.canceladaEm = formatarData(q.value(8).toString().left(10));

    const QString guardado = q.value(6).toString().trimmed();
    if (guardado.isEmpty())
        return falhar(erro,
            QStringLiteral("Esta nota não tem o arquivo da Sefin guardado no sistema (ex.: emitida por outro "
                           "programa ou recuperada sem ele)."));
    const QByteArray gz = QByteArray::fromBase64(guardado.toLatin1());
    std::string xml;
    std::string erroGzip;
    if (!NfseCore::descompactarGzip(gz.toStdString(), xml, &erroGzip))
        return falhar(erro,
            QStringLiteral("Não foi possível abrir a nota guardada: ") + QString::fromStdString(erroGzip));

    QString idInf;
    const Mapa m = lerCaminhos(QByteArray::fromStdString(xml), &idInf);
    const auto nota = [&m](const char* caminho) { return m.value(QLatin1String(caminho)); };
    const auto pedido = [&m](const char* caminho) { return m.value(kPedido + QLatin1String(caminho)); };
    const auto primeiro = [](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };

    if (d.chaveAcesso.isEmpty() && idInf.startsWith(QLatin1String("NFS")))
        d.chaveAcesso = idInf.mid(3);
    const QString tpAmb = pedido("tpAmb");
    if (tpAmb == QLatin1String("1"))
        d.teste = false;
    else if (tpAmb == QLatin1String("2"))
        d.teste = true;
    d.numeroNfse = nota("infNFSe/nNFSe");
    d.nDps = primeiro(d.nDps, pedido("nDPS"));
    d.serie = primeiro(d.serie, pedido("serie"));
    d.dataProcessamento = dataHora(nota("infNFSe/dhProc"));
    d.dataCompetencia = formatarData(pedido("dCompet"));
    d.localEmissao = nota("infNFSe/xLocEmi");
    d.emitenteNome = nota("infNFSe/emit/xNome");
    d.emitenteDocumento = formatarDocumento(primeiro(nota("infNFSe/emit/CNPJ"), nota("infNFSe/emit/CPF")));
    d.emitenteInscricao = nota("infNFSe/emit/IM");
    d.emitenteEndereco = endereco(m, d.localEmissao);
    d.emitenteFone = nota("infNFSe/emit/fone");
    d.emitenteEmail = nota("infNFSe/emit/email");
    d.regime = regimeEmPalavras(pedido("prest/regTrib/opSimpNac"));
    d.tomadorNome = pedido("toma/xNome");
    d.tomadorDocumento = formatarDocumento(primeiro(pedido("toma/CPF"), pedido("toma/CNPJ")));
    d.tomadorEmail = pedido("toma/email");
    d.codigoTributacao = pedido("serv/cServ/cTribNac");
    d.descricaoTributacao = nota("infNFSe/xTribNac");
    d.codigoNbs = pedido("serv/cServ/cNBS");
    d.localPrestacao = nota("infNFSe/xLocPrestacao");
    d.descricao = pedido("serv/cServ/xDescServ");
    d.valorServico = numero(pedido("valores/vServPrest/vServ"));
    const QString vLiq = nota("infNFSe/valores/vLiq");
    d.valorLiquido = vLiq.isEmpty() ? d.valorServico : numero(vLiq);
    const QString aliquota = primeiro(nota("infNFSe/valores/pAliqAplic"), pedido("valores/trib/tribMun/pAliq"));
    d.aliquota = aliquota.isEmpty() ? -1 : numero(aliquota);
    const QString iss = nota("infNFSe/valores/vISSQN");
    d.valorIss = iss.isEmpty() ? -1 : numero(iss);
    d.valorRetencoes = numero(nota("infNFSe/valores/vTotalRet"));
    const QString retido = pedido("valores/trib/tribMun/tpRetISSQN");
    d.issRetido = retido.isEmpty()
        ? QString()
        : (retido == QLatin1String("1") ? QStringLiteral("Não retido") : QStringLiteral("Retido"));
    d.tributosSimples = pedido("valores/trib/totTrib/pTotTribSN");

    if (d.numeroNfse.isEmpty() && d.chaveAcesso.isEmpty())
        return falhar(erro, QStringLiteral("O arquivo guardado não parece ser uma NFS-e."));
    *dados = d;
    return true;
}

QString numeroNfse(int idNota)
{
    if (idNota <= 0)
        return QString();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COALESCE(numero_nfse, '') FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    if (q.exec() && q.next() && !q.value(0).toString().isEmpty())
        return q.value(0).toString();
    DadosDanfse d;
    if (!carregarDanfse(idNota, &d) || d.numeroNfse.isEmpty())
        return QString();
    QSqlQuery gravar;
    gravar.prepare(QStringLiteral("UPDATE nfse_notas SET numero_nfse = ? WHERE id = ?"));
    gravar.addBindValue(d.numeroNfse);
    gravar.addBindValue(idNota);
    gravar.exec(); // only a cache: the next call decodes again when it failed
    return d.numeroNfse;
}

QString formatarData(const QString& texto)
{
    const QDate data = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : texto;
}

QString formatarDocumento(const QString& texto)
{
    QString digitos;
    QString alfanumerico;
    for (const QChar c : texto) {
        const ushort u = c.unicode();
        const bool digito = u >= '0' && u <= '9';
        if (digito)
            digitos += c;
        if (digito || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            alfanumerico += c.toUpper();
    }
    const auto cnpj = [](const QString& s) {
        return s.left(2) + QLatin1Char('.') + s.mid(2, 3) + QLatin1Char('.') + s.mid(5, 3) + QLatin1Char('/')
            + s.mid(8, 4) + QLatin1Char('-') + s.mid(12, 2);
    };
    if (alfanumerico.size() == 14 && digitos.size() != 14)
        return cnpj(alfanumerico);
    if (digitos.size() == 11)
        return digitos.left(3) + QLatin1Char('.') + digitos.mid(3, 3) + QLatin1Char('.') + digitos.mid(6, 3)
            + QLatin1Char('-') + digitos.mid(9, 2);
    if (digitos.size() == 14)
        return cnpj(digitos);
    return texto;
}

} // namespace Nfse
