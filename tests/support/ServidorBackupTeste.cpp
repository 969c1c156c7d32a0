/*
 * Acts as a small working backup service that keeps key rings, versions, recovery data and the
 * current plan in memory. Requests pass through tratar(), which first hands out any answer queued
 * with roteirizar() for that route and otherwise calls the handler that reads or changes the
 * state. The handlers share that state: an uploaded key ring supplies the recovery proofs, a
 * recovery replaces the token the others check, and a plan change removes stored versions. ligar()
 * must run before any of this is reachable.
 */
#include "ServidorBackupTeste.h"

#include <QCryptographicHash>
#include <QUrlQuery>

const QString ServidorBackupTeste::kChaveiro = QStringLiteral("/v1/backup/chaveiro");
const QString ServidorBackupTeste::kVersoes = QStringLiteral("/v1/backup/versoes");
const QString ServidorBackupTeste::kParametros = QStringLiteral("/v1/backup/recuperacao/parametros");
const QString ServidorBackupTeste::kRecuperacao = QStringLiteral("/v1/backup/recuperacao");
const QString ServidorBackupTeste::kPlano = QStringLiteral("/v1/backup/plano");

namespace {

QString chaveDe(const QByteArray& metodo, const QString& caminho)
{
    return QString::fromLatin1(metodo) + QLatin1Char(' ') + caminho;
}

} // namespace

ServidorBackupTeste::ServidorBackupTeste(QObject* pai)
    : ServidorApiTeste(pai)
{
}

bool ServidorBackupTeste::ligar()
{
    if (!ServidorApiTeste::ligar())
        return false;
    // Grants the badge as well, so a test of the backup does not have to script the session
    // routes.
    concederCracha();
    const auto rota = [this](const QByteArray& metodo, const QString& caminho,
                          std::function<Resposta(const Pedido&)> servico) {
        // The handler runs long after ligar() has returned, so the method, path and service are
        // captured by value; only the server itself is captured by pointer.
        quandoTratar(metodo, caminho,
            [this, metodo, caminho, servico](const Pedido& p) { return tratar(metodo, caminho, p, servico); });
    };
    rota("GET", kChaveiro, [this](const Pedido& p) { return porChaveiro(p); });
    rota("PUT", kChaveiro, [this](const Pedido& p) { return enviarChaveiro(p); });
    rota("GET", kVersoes, [this](const Pedido& p) { return autorizado(p) ? listar() : erro(401, "token_invalido"); });
    rota("POST", kVersoes, [this](const Pedido& p) { return receberVersao(p); });
    rota("GET", kParametros, [this](const Pedido& p) { return parametros(p); });
    rota("POST", kRecuperacao, [this](const Pedido& p) { return recuperar(p); });
    rota("GET", kPlano, [this](const Pedido& p) {
        if (!autorizado(p))
            return erro(401, "token_invalido");
        return Resposta::json(200, documentoDoPlano());
    });
    rota("GET", kVersoes + QStringLiteral("/*"), [this](const Pedido& p) { return baixar(p); });
    rota("PUT", kPlano, [this](const Pedido& p) { return trocarPlano(p); });
    return true;
}

void ServidorBackupTeste::roteirizar(const QByteArray& metodo, const QString& caminho, const QList<Resposta>& rs)
{
    // Appends to what is already queued, so repeated calls extend the script in order.
    m_roteiro[chaveDe(metodo, caminho)] += rs;
}

ServidorHttpTeste::Resposta ServidorBackupTeste::tratar(const QByteArray& metodo, const QString& caminho,
    const Pedido& p, const std::function<Resposta(const Pedido&)>& servico)
{
    // A scripted answer skips the service entirely: no token is checked and no state changes. With
    // two answers queued, the third request is the first to reach the service. The queue is held
    // by reference so that takeFirst() really shortens it.
    QList<Resposta>& fila = m_roteiro[chaveDe(metodo, caminho)];
    if (!fila.isEmpty())
        return fila.takeFirst();
    return servico(p);
}

bool ServidorBackupTeste::autorizado(const Pedido& p) const
{
    return p.cabecalho("Authorization") == "Bearer " + token.toUtf8();
}

ServidorHttpTeste::Resposta ServidorBackupTeste::porChaveiro(const Pedido& p)
{
    if (!autorizado(p))
        return erro(401, "token_invalido");
    const QString pedida = QUrlQuery(p.consulta).queryItemValue(QStringLiteral("versao"));
    // Without a "versao" parameter the current key ring is meant. Text that is not a number
    // becomes 0 and is looked up like any other number.
    const int numero = pedida.isEmpty() ? versaoAtual() : pedida.toInt();
    if (!chaveiros.contains(numero))
        return erro(404, "chaveiro_inexistente");
    return Resposta::json(200, { { "chaveiro", chaveiros.value(numero) }, { "versao", numero } });
}

ServidorHttpTeste::Resposta ServidorBackupTeste::enviarChaveiro(const Pedido& p)
{
    if (!autorizado(p))
        return erro(401, "token_invalido");
    const QJsonObject c = p.json();
    const QJsonValue anterior = c.value("versao_anterior");
    // Optimistic locking: the client names the version it started from. With nothing stored it has
    // to send an explicit JSON null, because a missing key is undefined, not null, in Qt. With
    // version 2 stored only 2 passes, and anything that is not a number becomes -1 and is refused.
    const bool confere = versaoAtual() == 0 ? anterior.isNull() : anterior.toInt(-1) == versaoAtual();
    if (!confere)
        return erro(409, "chaveiro_desatualizado", { { "versao_atual", versaoAtual() } });
    if (!c.value("chaveiro").isObject() || !c.value("recuperacao").isObject())
        return erro(400, "payload_invalido");
    // Reached only when both objects are valid, so a refused upload leaves the key ring and the
    // recovery data as they were. Older key rings stay available by number, while the recovery
    // data is replaced.
    const int nova = versaoAtual() + 1;
    chaveiros.insert(nova, c.value("chaveiro").toObject());
    recuperacao = c.value("recuperacao").toObject();
    return Resposta::json(201, { { "versao", nova } });
}

ServidorHttpTeste::Resposta ServidorBackupTeste::receberVersao(const Pedido& p)
{
    if (!autorizado(p))
        return erro(401, "token_invalido");
    // A missing or non-numeric Content-Length leaves numero false and is refused just like a
    // length that differs from the body received.
    bool numero = false;
    const qint64 declarado = p.cabecalho("Content-Length").toLongLong(&numero);
    if (!numero || declarado != p.corpo.size())
        return erro(400, "tamanho_divergente");
    // toHex() gives lowercase digits and the comparison is byte for byte, so the header must be
    // lowercase hexadecimal too.
    if (p.cabecalho("X-Backup-Sha256") != QCryptographicHash::hash(p.corpo, QCryptographicHash::Sha256).toHex())
        return erro(400, "sha256_divergente");
    Versao v;
    // The number follows the last stored id instead of the count, so it does not collide after a
    // plan change has cut old versions from the front: with ids 3 and 4 left, the next is 5.
    v.id = versoes.isEmpty() ? 1 : versoes.last().id + 1;
    v.chaveiro = p.cabecalho("X-Backup-Chaveiro-Versao").toInt();
    v.corpo = p.corpo;
    versoes.append(v);
    return Resposta::json(201, { { "id", v.id } });
}

ServidorHttpTeste::Resposta ServidorBackupTeste::listar() const
{
    QJsonArray lista;
    // The newest version first, as the real service lists them.
    for (auto it = versoes.crbegin(); it != versoes.crend(); ++it) {
        const Versao& v = *it;
        // The id goes out as a string here, while receberVersao() returns it as a number. lista is
        // still empty for the first entry, which is how only the newest version is marked
        // "mais_recente".
        lista.append(QJsonObject { { "id", QString::number(v.id) }, { "tamanho", double(v.corpo.size()) },
            { "chaveiro_versao", v.chaveiro }, { "criado_em", v.criadoEm.toString(Qt::ISODateWithMs) },
            { "mantida_como", lista.isEmpty() ? "mais_recente" : "diaria" } });
    }
    return Resposta::json(200, { { "versoes", lista } });
}

ServidorHttpTeste::Resposta ServidorBackupTeste::baixar(const Pedido& p) const
{
    if (!autorizado(p))
        return erro(401, "token_invalido");
    // Ids are compared as text, so "01" does not find version 1.
    const QString id = p.caminho.section(QLatin1Char('/'), -1);
    for (const Versao& v : versoes) {
        if (QString::number(v.id) != id)
            continue;
        Resposta r = Resposta::texto(200, v.corpo);
        r.tipo = "application/octet-stream";
        // The hash is computed from the stored bytes at each download, so it still matches if a
        // test has altered the body in versoes.
        r.cabecalhos.append({ "X-Backup-Sha256", QCryptographicHash::hash(v.corpo, QCryptographicHash::Sha256).toHex() });
        return r;
    }
    return erro(404, "versao_inexistente");
}

QJsonObject ServidorBackupTeste::documentoDoPlano() const
{
    const auto descrever = [this](const QString& codigo) {
        // A plan without a description is shown under its own code with 0 days of retention.
        const QPair<QString, int> d = descricaoDePlano.value(codigo, { codigo, 0 });
        return QJsonObject { { "codigo", codigo }, { "nome", d.first }, { "dias_retencao", d.second } };
    };
    QJsonArray opcoes;
    // Plans marked unavailable are not offered, yet "plano_atual" still describes the current plan
    // when it is one of them.
    for (auto it = limitesDePlano.cbegin(); it != limitesDePlano.cend(); ++it)
        if (!planosIndisponiveis.contains(it.key()))
            opcoes.append(descrever(it.key()));
    return { { "plano", plano }, { "versoes_max", limitesDePlano.value(plano) },
        { "versoes_guardadas", int(versoes.size()) }, { "plano_atual", descrever(plano) }, { "opcoes", opcoes } };
}

ServidorHttpTeste::Resposta ServidorBackupTeste::parametros(const Pedido& p) const
{
    const QString id = QUrlQuery(p.consulta).queryItemValue(QStringLiteral("id_sistema"), QUrl::FullyDecoded);
    // No token is asked for here. A malformed id gets 400, whereas a well-formed but unknown id
    // and a practice without recovery data share the same 403.
    if (id.size() != 12)
        return erro(400, "payload_invalido");
    if (id != idSistema || recuperacao.isEmpty())
        return erro(403, "recuperacao_recusada");
    return Resposta::json(200, { { "parametros", recuperacao.value("parametros") } });
}

ServidorHttpTeste::Resposta ServidorBackupTeste::recuperar(const Pedido& p)
{
    const QJsonObject c = p.json();
    const QString tipo = c.value("tipo").toString();
    // An unknown tipo gives an empty string, as does a proof that was never uploaded. The
    // isEmpty() test below then refuses the request, so an empty "comprovante" cannot match an
    // absent one.
    const QString guardado = tipo == QLatin1String("senha") ? recuperacao.value("comprovante_senha").toString()
        : tipo == QLatin1String("chave")                    ? recuperacao.value("comprovante_chave").toString()
                                                            : QString();
    if (c.value("id_sistema").toString() != idSistema || guardado.isEmpty()
        || c.value("comprovante").toString() != guardado)
        return erro(403, "recuperacao_recusada");
    // The practice moves to whoever recovered it: the earlier token is refused from now on.
    token = tokenRecuperado;
    return Resposta::json(200, { { "token", tokenRecuperado }, { "consultorio", QJsonObject { { "nome", nomeConsultorio } } } });
}

ServidorHttpTeste::Resposta ServidorBackupTeste::trocarPlano(const Pedido& p)
{
    if (!autorizado(p))
        return erro(401, "token_invalido");
    const QJsonObject c = p.json();
    const QString novo = c.value("plano").toString();
    if (!limitesDePlano.contains(novo))
        return erro(404, "plano_inexistente");
    if (planosIndisponiveis.contains(novo))
        return erro(409, "plano_indisponivel");
    // With 5 versions stored and a limit of 3 this is 2; qMax keeps it at 0 when the new plan has
    // room to spare.
    const int apagar = qMax(0, int(versoes.size()) - limitesDePlano.value(novo));
    qint64 bytes = 0;
    for (int i = 0; i < apagar; ++i)
        bytes += versoes.at(i).corpo.size();
    // The client has to confirm the exact number to be deleted. If 2 must go, an explicit null is
    // answered with the preview, and 1 or 3 counts as outdated, as when another backup has arrived
    // since the preview. With nothing to delete the value is ignored.
    const QJsonValue confirmacao = c.value("confirmar_apagar");
    if (apagar > 0 && confirmacao.isNull())
        return erro(409, "confirmacao_necessaria", { { "versoes_a_apagar", apagar }, { "bytes_a_liberar", double(bytes) } });
    if (apagar > 0 && confirmacao.toInt(-1) != apagar)
        return erro(409, "previa_desatualizada", { { "versoes_a_apagar", apagar }, { "bytes_a_liberar", double(bytes) } });
    // receberVersao() appends, so the front of the list holds the oldest versions. Every refusal
    // has returned by now, which keeps the deletion and the plan change together.
    versoes.erase(versoes.begin(), versoes.begin() + apagar);
    plano = novo;
    return Resposta::json(200, { { "versoes_apagadas", apagar } });
}
