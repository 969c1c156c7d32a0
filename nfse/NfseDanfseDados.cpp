/*
 * Turns a stored note into fields ready to print. The note's row supplies its state and
 * identifiers, and its Base64 column is decoded, unzipped and walked once into a map from element
 * path to text, from which the fields are then picked. For the key, DPS number and series the row
 * wins and the document fills the blanks; for the environment the document wins. The note's number
 * is served from a column of the same table, and the full decoding runs only when that column is
 * empty.
 */
#include "nfse/NfseDanfseDados.h"

#include "db/LeituraDireta.h"
#include "nfse/NfseBase64.h"
#include "nfse/NfseInflar.h"
#include "nfse/NfseTabelas.h"
#include "ui/Fmt.h"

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

// Path of the request embedded in the authorised note. In carregarDanfse, `pedido` puts it before
// each name, while `nota` takes paths that start at infNFSe.
const QString kPedido = QStringLiteral("infNFSe/DPS/infDPS/");

// How much of a text is shown: the service description can be long, every
// other field is a name, a code or a number. Cut here, a stored note of any
// size prints in the time of an ordinary one.
constexpr int kLimiteDescricao = 2000;
constexpr int kLimiteCampo = 255;
// The deepest element a field is read from (the root, then seven names, as
// in infNFSe/DPS/infDPS/valores/trib/tribMun/tpRetISSQN); anything deeper is
// walked past without being kept.
constexpr int kProfundidade = 8;

// Every text of the document under the path of its elements (the root left
// out, prefixes ignored), the first text of a path winning, kept only as far
// as the longest field shows it; signature blocks are skipped whole. False
// when the document does not read to its end: a note cut short or damaged
// would print with fields missing.
bool lerCaminhos(const QByteArray& xml, Mapa* mapa, QString* idInfNfse)
{
    QXmlStreamReader leitor(xml);
    // `pilha` holds the names of the open elements, root first. `pular` counts the open elements
    // of a subtree being skipped; while it is above zero, `pilha` stays frozen at the point where
    // the skipping began.
    QStringList pilha;
    int pular = 0;
    while (!leitor.atEnd()) {
        const QXmlStreamReader::TokenType tipo = leitor.readNext();
        if (tipo == QXmlStreamReader::StartElement) {
            const QStringView nome = leitor.name();
            // Once skipping starts, every nested element adds one here and its end tag takes one
            // away, so reading resumes exactly after the skipped element. A signature with two
            // levels inside raises the count to 3, and the third end tag brings it back to 0. It
            // also keeps `pilha` from growing past the depth limit, however deep the document
            // nests.
            if (pular > 0 || nome == u"Signature" || pilha.size() == kProfundidade) {
                ++pular;
                continue;
            }
            // One character more than the limit is kept on purpose: the final cut at 2000 can then
            // still see that the text was longer.
            if (nome == u"infNFSe")
                *idInfNfse
                    = Fmt::cortarTexto(leitor.attributes().value(QLatin1String("Id")), kLimiteDescricao + 1);
            pilha << nome.toString();
        } else if (tipo == QXmlStreamReader::EndElement) {
            if (pular > 0)
                --pular;
            else if (!pilha.isEmpty())
                pilha.removeLast();
        } else if (tipo == QXmlStreamReader::Characters) {
            // With only the root open there is no path to store the text under, and whitespace
            // between elements is just indentation.
            if (pular > 0 || leitor.isWhitespace() || pilha.size() < 2)
                continue;
            // Leaves the root's name out: for the number inside infNFSe inside the root, the key
            // is "infNFSe/nNFSe".
            const QString chave = pilha.mid(1).join(QLatin1Char('/'));
            if (!mapa->contains(chave))
                mapa->insert(chave, Fmt::cortarTexto(leitor.text().trimmed(), kLimiteDescricao + 1));
        }
    }
    // The loop also ends on a parse error, such as input that stops in the middle of an element,
    // so reaching the end proves nothing by itself.
    return !leitor.hasError();
}

double numero(const QString& texto)
{
    bool ok = false;
    const double v = texto.toDouble(&ok);
    return ok ? v : 0;
}

QString dataHora(const QString& texto)
{
    // Parsing only validates; the result is cut from the text itself. "2025-03-07T14:05:09-03:00"
    // becomes "07/03/2025 14:05:09": the offset is dropped without converting, so the time stays
    // as the document states it.
    if (texto.size() >= 19
        && QDateTime::fromString(texto.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss")).isValid())
        return texto.mid(8, 2) + QLatin1Char('/') + texto.mid(5, 2) + QLatin1Char('/') + texto.left(4)
            + QLatin1Char(' ') + texto.mid(11, 8);
    return texto;
}

QString endereco(const Mapa& m, const QString& localEmissao)
{
    const auto v = [&m](const char* campo) {
        return Fmt::cortarTexto(
            m.value(QStringLiteral("infNFSe/emit/enderNac/") + QLatin1String(campo)), kLimiteCampo);
    };
    QStringList partes;
    QString rua = v("xLgr");
    // A house number is shown only after a street name, never alone.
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
    // Absent parts are removed before joining, so no separator is left dangling or doubled.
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
    // An unknown or missing code gives an empty text, and the page header then leaves the line
    // out.
    return QString();
}

bool falhar(QString* erro, const QString& mensagem)
{
    // The result is the same false on every path, so that a caller can set the message and leave
    // in a single return. The pointer may be null, as when numeroNfse asks for the data without
    // wanting the reason.
    if (erro)
        *erro = mensagem;
    return false;
}

} // namespace

bool carregarDanfse(int idNota, DadosDanfse* dados, QString* erro)
{
    garantirTabelas();
    // Read directly: the stored document can be megabytes of Base64, and is
    // decoded from its bytes as stored.
    DbLocal::LeituraDireta q(QByteArrayLiteral(
        "SELECT id_paciente, competencia, ambiente, chave_acesso, n_dps, serie, nfse_xml_gz_b64, situacao, "
        "COALESCE(cancelada_em, '') FROM nfse_notas WHERE id = ?"));
    q.ligar(idNota);
    if (!q.proxima())
        return falhar(erro, QStringLiteral("Nota não encontrada."));

    // Everything is gathered in this local and assigned to `dados` at the very end; that is how
    // the early returns below leave the caller's record untouched.
    DadosDanfse d;
    d.idNota = idNota;
    d.idPaciente = q.inteiro(0);
    d.competencia = q.texto(1);
    // Provisional: tpAmb, when the document has it as "1" or "2", replaces this value further
    // down.
    d.teste = q.texto(2) != QLatin1String("1");
    // The columns hold what the national API answered: shown within the same
    // bound as the document's own texts.
    d.chaveAcesso = Fmt::cortarTexto(q.texto(3), kLimiteCampo);
    d.nDps = Fmt::cortarTexto(q.texto(4), kLimiteCampo);
    d.serie = Fmt::cortarTexto(q.texto(5), kLimiteCampo);
    const QString situacao = q.texto(7);
    d.substituida = situacao == QLatin1String("substituida");
    // A replaced note is flagged as cancelled too, because the page tests `cancelada` first and
    // looks at `substituida` only to choose the wording.
    d.cancelada = situacao == QLatin1String("cancelada") || d.substituida;
    d.canceladaEm = formatarData(q.texto(8).left(10));

    const QByteArray guardado = q.bytes(6).toByteArray().trimmed();
    if (guardado.isEmpty())
        return falhar(erro,
            QStringLiteral("Esta nota não tem o arquivo da Sefin guardado no sistema (ex.: emitida por outro "
                           "programa ou recuperada sem ele)."));
    const std::string gz = NfseCore::deBase64(guardado.constData(), std::size_t(guardado.size()));
    std::string xml;
    std::string erroGzip;
    if (!NfseCore::descompactarGzip(gz, xml, &erroGzip))
        return falhar(erro,
            QStringLiteral("Não foi possível abrir a nota guardada: ") + QString::fromStdString(erroGzip));

    QString idInf;
    Mapa m;
    // fromRawData does not copy: the array points into `xml`, which has to stay alive and
    // unchanged until the parse is over. The map holds strings of its own, so nothing refers to
    // that buffer afterwards.
    if (!lerCaminhos(QByteArray::fromRawData(xml.data(), qsizetype(xml.size())), &m, &idInf))
        return falhar(erro,
            QStringLiteral(
                "Não foi possível abrir a nota guardada: o arquivo está incompleto ou danificado."));
    // The map may hold up to the description's length under any path; these two lambdas bring
    // ordinary fields down to their shorter limit. The description is therefore read from the map
    // directly.
    const auto nota = [&m](const char* caminho) {
        return Fmt::cortarTexto(m.value(QLatin1String(caminho)), kLimiteCampo);
    };
    const auto pedido = [&m](const char* caminho) {
        return Fmt::cortarTexto(m.value(kPedido + QLatin1String(caminho)), kLimiteCampo);
    };
    const auto primeiro = [](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };

    // Without a key in the row, it is taken from the element's Id, whose first three letters are a
    // prefix: "NFS123" gives "123".
    if (d.chaveAcesso.isEmpty() && idInf.startsWith(QLatin1String("NFS")))
        d.chaveAcesso = Fmt::cortarTexto(QStringView(idInf).mid(3), kLimiteCampo);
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
    d.descricao
        = Fmt::cortarTexto(m.value(kPedido + QLatin1String("serv/cServ/xDescServ")), kLimiteDescricao);
    d.valorServico = numero(pedido("valores/vServPrest/vServ"));
    const QString vLiq = nota("infNFSe/valores/vLiq");
    // A document that states no net amount is shown with the service value as its net value.
    d.valorLiquido = vLiq.isEmpty() ? d.valorServico : numero(vLiq);
    const QString aliquota = primeiro(nota("infNFSe/valores/pAliqAplic"), pedido("valores/trib/tribMun/pAliq"));
    // The blank test comes before numero, which would turn absence into 0. With -1 the page omits
    // the row, while a stated rate of 0 is still printed. The ISS amount below works the same way.
    d.aliquota = aliquota.isEmpty() ? -1 : numero(aliquota);
    const QString iss = nota("infNFSe/valores/vISSQN");
    d.valorIss = iss.isEmpty() ? -1 : numero(iss);
    d.valorRetencoes = numero(nota("infNFSe/valores/vTotalRet"));
    const QString retido = pedido("valores/trib/tribMun/tpRetISSQN");
    // Only "1" means not withheld; any other code present is shown as withheld, and a missing one
    // stays empty so that its row disappears.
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
    // The common path: once the number is stored, no document is decoded. A failed query or an
    // empty column falls through to the full load.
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
    // "2025-03-07T14:05:09" gives "07/03/2025". An impossible date such as "2025-02-30" does not
    // parse and comes back as it was.
    const QDate data = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : texto;
}

QString formatarDocumento(const QString& texto)
{
    // Two readings of the same text, both without punctuation: digits alone, and digits with
    // letters in upper case. Only ASCII characters are accepted, so digits of other scripts do not
    // count.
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
    // Must come before the CPF test: a CNPJ with three letters has 11 digits and would otherwise
    // be printed as a CPF with its letters lost. "12abc34501de35" becomes "12.ABC.345/01DE-35".
    if (alfanumerico.size() == 14 && digitos.size() != 14)
        return cnpj(alfanumerico);
    // "12345678901" becomes "123.456.789-01"; a text that already has its points and hyphen gives
    // the same result.
    if (digitos.size() == 11)
        return digitos.left(3) + QLatin1Char('.') + digitos.mid(3, 3) + QLatin1Char('.') + digitos.mid(6, 3)
            + QLatin1Char('-') + digitos.mid(9, 2);
    if (digitos.size() == 14)
        return cnpj(digitos);
    return texto;
}

} // namespace Nfse
