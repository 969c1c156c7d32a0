#include "nfse/NfseCancelamentosAceitos.h"

#include "db/ArquivosPrivados.h"
#include "db/DbLocal.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Nfse {
namespace {

const QString kPrefixo = QStringLiteral("nfse_cancelamento_");
const QString kSufixo = QStringLiteral(".json");
// The service's answers are read up to 16 MiB, and an entry holds one event
// document of such an answer, in Base64 inside JSON: a file larger than this
// is not one this program wrote.
constexpr qint64 kMaxArquivo = 24 * 1024 * 1024;

// By access key, for as long as the program runs: the entries of the files,
// and those whose file could not be written.
QHash<QString, CancelamentoAceito>& aceitos()
{
    static QHash<QString, CancelamentoAceito> a;
    return a;
}

bool chaveValida(const QString& chave)
{
    static const QRegularExpression kChave(QStringLiteral("^[0-9]{50}$"));
    return kChave.match(chave).hasMatch();
}

QString pasta()
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath();
}

QString arquivoDe(const QString& chave)
{
    return pasta() + QLatin1Char('/') + kPrefixo + chave + kSufixo;
}

QByteArray conteudo(const CancelamentoAceito& a)
{
    return QJsonDocument(
        QJsonObject { { QStringLiteral("id_nota"), a.idNota },
            { QStringLiteral("chave_acesso"), a.chaveAcesso }, { QStringLiteral("motivo"), a.motivo },
            { QStringLiteral("evento_xml_gz_b64"), a.eventoXmlGzB64 },
            { QStringLiteral("aceito_em"), a.aceitoEm } })
        .toJson(QJsonDocument::Compact);
}

// The entry in the bytes of the file `nome`; nothing when they do not hold a
// whole one under its own name.
std::optional<CancelamentoAceito> entradaDe(const QByteArray& bytes, const QString& nome)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonObject o = doc.object();
    const auto texto = [&o](const char* campo) { return o.value(QLatin1String(campo)); };
    CancelamentoAceito a { texto("id_nota").toInt(), texto("chave_acesso").toString(),
        texto("motivo").toString(), texto("evento_xml_gz_b64").toString(), texto("aceito_em").toString() };
    if (!doc.isObject() || a.idNota <= 0 || !chaveValida(a.chaveAcesso)
        || nome != kPrefixo + a.chaveAcesso + kSufixo || a.motivo.isEmpty()
        || !texto("evento_xml_gz_b64").isString()
        || !QDateTime::fromString(a.aceitoEm, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        return std::nullopt;
    return a;
}

// A file that does not read as an entry goes aside under a name that is not
// read again, so that it is reported once.
void porDeLado(const QString& caminho)
{
    const QString aparte = caminho + QStringLiteral(".danificado-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(caminho, aparte))
        qWarning().noquote() << "[Nfse] cancelamento guardado ilegível:" << QDir::toNativeSeparators(caminho)
                             << "- posto de lado como" << QDir::toNativeSeparators(aparte);
    else
        qWarning().noquote() << "[Nfse] cancelamento guardado ilegível:" << QDir::toNativeSeparators(caminho)
                             << "- não foi possível pô-lo de lado";
}

} // namespace

bool guardarCancelamentoAceito(const CancelamentoAceito& aceito, QString* erro)
{
    aceitos().insert(aceito.chaveAcesso, aceito);
    if (!chaveValida(aceito.chaveAcesso)) {
        if (erro)
            *erro = QStringLiteral("chave de acesso inválida");
        return false;
    }
    const QString arquivo = arquivoDe(aceito.chaveAcesso);
    // The writer would follow a link there and write where it leads, and
    // the next start does not read what is no plain file: nothing would be
    // kept where it is looked for.
    if (ArquivosPrivados::entrada(arquivo) == ArquivosPrivados::Entrada::Outra) {
        if (erro)
            *erro = QStringLiteral("já existe no lugar do arquivo %1 algo que não é um arquivo comum")
                        .arg(QDir::toNativeSeparators(arquivo));
        return false;
    }
    return ArquivosPrivados::gravar(arquivo, conteudo(aceito), erro)
        && ArquivosPrivados::sincronizarPasta(pasta(), erro);
}

std::optional<CancelamentoAceito> cancelamentoAceito(int idNota, const QString& chave)
{
    const auto a = aceitos().constFind(chave);
    if (a == aceitos().constEnd() || a->idNota != idNota)
        return std::nullopt;
    return *a;
}

QList<CancelamentoAceito> cancelamentosAceitos()
{
    const QDir dir(pasta());
    // Every kind of entry under such a name, so that one that is no file of
    // this program's (a link, a pipe) is said in the log instead of passed
    // over in silence.
    const QStringList nomes = dir.entryList(
        { kPrefixo + QStringLiteral("*") + kSufixo }, QDir::AllEntries | QDir::System | QDir::CaseSensitive);
    for (const QString& nome : nomes) {
        const QString caminho = dir.filePath(nome);
        QByteArray bytes;
        switch (ArquivosPrivados::ler(caminho, kMaxArquivo, &bytes)) {
        case ArquivosPrivados::Leitura::Lido:
            if (const auto a = entradaDe(bytes, nome)) {
                aceitos().insert(a->chaveAcesso, *a);
                break;
            }
            porDeLado(caminho);
            break;
        case ArquivosPrivados::Leitura::Falhou:
            porDeLado(caminho);
            break;
        case ArquivosPrivados::Leitura::NaoComum:
            // Not written here (this program writes plain files only), and
            // maybe someone else's: neither read, nor moved.
            qWarning().noquote()
                << "[Nfse] cancelamento guardado ignorado:" << QDir::toNativeSeparators(caminho)
                << "não é um arquivo comum (é um link, uma pasta ou um dispositivo) e fica onde está";
            break;
        }
    }
    return aceitos().values();
}

bool esquecerCancelamentoAceito(const QString& chave, QString* erro)
{
    aceitos().remove(chave);
    if (!chaveValida(chave))
        return true;
    // Only a file of this program's goes: anything else under the name was
    // never read, and stays where it is.
    QFile f(arquivoDe(chave));
    if (ArquivosPrivados::entrada(f.fileName()) != ArquivosPrivados::Entrada::Comum)
        return true;
    if (!f.remove()) {
        if (erro)
            *erro = f.errorString();
        return false;
    }
    return ArquivosPrivados::sincronizarPasta(pasta(), erro);
}

} // namespace Nfse
