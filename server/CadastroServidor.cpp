/*
 * Sends the professional's registration to the server, reads the profession back, and remembers in
 * the database whether a send is still owed. enviar builds the body from row 1 of meu_cadastro
 * plus the cancellation notice settings, and tratarRespostaEnvio turns the reply into three values
 * for the caller: sent, still owed, and a sentence to show. The owed mark is cleared when a send
 * succeeds or is refused for good; reenviarSePendente reads it to try again. The queries use Qt's
 * default database connection, which must be open first.
 */
#include "server/CadastroServidor.h"

#include "records/Profissoes.h"
#include "server/ApiHttp.h"
#include "ui/FmtDigitos.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace CadastroServidor {
namespace {

const QString kCaminho = QStringLiteral("/v1/consultorio/cadastro");
constexpr int kMaxNome = 120;

const QString kSemAcesso = QStringLiteral("Este computador não tem acesso válido ao servidor do Orvela.");

// Run before the settings are read or written, so a database without the table works from the
// first use; IF NOT EXISTS makes repeats harmless.
void criarTabelaAviso()
{
    QSqlQuery q;
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cfg_aviso_profissional ( id INTEGER PRIMARY KEY, "
                          "ativo INTEGER DEFAULT 0, canal VARCHAR(10) DEFAULT 'email')"));
}

// Expects digits only, as normalizarTelefone returns them: two for the area and nine for the
// number, the first of these a 9, as in 11987654321. The length test comes first and keeps at(2)
// in range.
bool celularValido(const QString& n)
{
    return n.size() == 11 && n.at(2) == QLatin1Char('9');
}

// Ten digits with the third from 2 to 5, as in 1133334444. With an 8 in third place the number
// passes neither this test nor celularValido, so montarCorpo leaves it out.
bool fixoValido(const QString& n)
{
    return n.size() == 10 && n.at(2) >= QLatin1Char('2') && n.at(2) <= QLatin1Char('5');
}

// Cut to `maximo` UTF-16 units without splitting a character that takes two,
// which would put half a character in the JSON sent.
QString cortar(const QString& texto, int maximo)
{
    if (texto.size() <= maximo)
        return texto;
    // With a limit of 120, a pair at indexes 119 and 120 would be split; index 119 holds its first
    // half, so the cut falls to 119 units.
    int n = maximo;
    if (texto.at(n - 1).isHighSurrogate())
        --n;
    return texto.left(n);
}

// An empty object means that row 1 could not be read, and enviar relies on that: once the row is
// read, the body holds at least aviso_desmarcacao. A phone field has three outcomes: null when
// empty, the digits when valid, and no key at all when invalid, so a mistyped number is not passed
// off as a removed one.
QJsonObject montarCorpo()
{
    QJsonObject corpo;
    QSqlQuery q;
    if (!q.exec(
            QStringLiteral("SELECT nome, email, celular, telefone FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        || !q.next())
        return corpo;

    const QString nome = q.value(0).toString().trimmed();
    if (!nome.isEmpty())
        corpo.insert(QStringLiteral("nome"), cortar(nome, kMaxNome));

    const QString email = q.value(1).toString().trimmed();
    if (!email.isEmpty() && email.contains(QLatin1Char('@')))
        corpo.insert(QStringLiteral("email"), email);

    const QString celular = normalizarTelefone(q.value(2).toString());
    if (celular.isEmpty())
        corpo.insert(QStringLiteral("whatsapp"), QJsonValue::Null);
    else if (celularValido(celular))
        corpo.insert(QStringLiteral("whatsapp"), celular);
    else
        qWarning().noquote() << "CadastroServidor: celular do Meu Cadastro inválido, não enviado";

    // A mobile number typed in the landline field is no landline: the server
    // gets none rather than a refusal of the whole registration.
    const QString fixo = normalizarTelefone(q.value(3).toString());
    if (fixo.isEmpty() || celularValido(fixo))
        corpo.insert(QStringLiteral("telefone"), QJsonValue::Null);
    else if (fixoValido(fixo))
        corpo.insert(QStringLiteral("telefone"), fixo);
    else
        qWarning().noquote() << "CadastroServidor: telefone fixo do Meu Cadastro inválido, não enviado";

    const AvisoProfissional aviso = lerAvisoProfissional();
    corpo.insert(QStringLiteral("aviso_desmarcacao"),
        QJsonObject { { QStringLiteral("ativo"), aviso.ativo }, { QStringLiteral("canal"), aviso.canal } });
    return corpo;
}

// The server's time is shown in this computer's time zone: 17:30 UTC reads as 14h30 where the
// clock is three hours behind. A missing or unreadable time gives the sentence without one.
QString mensagemMuitosReenvios(const QJsonObject& corpo)
{
    const QDateTime quando = QDateTime::fromString(
        corpo.value(QStringLiteral("tentar_depois_em")).toString(), Qt::ISODateWithMs);
    if (!quando.isValid())
        return QStringLiteral(
            "Foram muitas trocas de e-mail em pouco tempo. Tente salvar de novo mais tarde.");
    return QStringLiteral(
        "Foram muitas trocas de e-mail em pouco tempo. Tente salvar de novo a partir de %1.")
        .arg(quando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm")));
}

// The details, a text or an object, are searched as plain text for the field names. Details naming
// "telefone" and "email" give "Confira: E-mail, Telefone.", since the labels follow the order of
// the table, not that of the reply.
QString mensagemPayloadInvalido(const QJsonObject& corpo)
{
    const QJsonValue detalhes = corpo.value(QStringLiteral("detalhes"));
    const QString texto = detalhes.isString()
        ? detalhes.toString()
        : QString::fromUtf8(QJsonDocument(detalhes.toObject()).toJson(QJsonDocument::Compact));
    static const QList<QPair<QString, QString>> rotulos {
        { QStringLiteral("nome"), QStringLiteral("Nome") },
        { QStringLiteral("email"), QStringLiteral("E-mail") },
        { QStringLiteral("whatsapp"), QStringLiteral("Celular (WhatsApp)") },
        { QStringLiteral("telefone"), QStringLiteral("Telefone") },
        { QStringLiteral("aviso_desmarcacao"),
            QStringLiteral("Aviso de desmarcação (aba Avisos aos pacientes)") },
    };
    QStringList achados;
    for (const auto& [chave, rotulo] : rotulos)
        if (texto.contains(chave))
            achados << rotulo;
    if (achados.isEmpty())
        return QStringLiteral("O servidor não aceitou os dados do cadastro.");
    return QStringLiteral("O servidor não aceitou os dados do cadastro. Confira: ")
        + achados.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// The order matters: a 401 "token_ausente" gets the sentence that says what to do, and only then
// do the other 401s fall to the general one. An error name with no case here ends in the sentence
// with the status code.
QString mensagemRecusa(int status, const QString& erro, const QJsonObject& corpo)
{
    const QString semToken = ApiHttp::textoSemAcesso(status, corpo);
    if (!semToken.isEmpty())
        return semToken;
    if (status == 401 || erro == QLatin1String("token_ausente"))
        return kSemAcesso;
    if (erro == QLatin1String("consultorio_inativo"))
        return QStringLiteral("Este consultório está inativo no servidor.");
    if (erro == QLatin1String("cadastro_invalido")) {
        const QString email
            = corpo.value(QStringLiteral("campos")).toObject().value(QStringLiteral("email")).toString();
        if (!email.isEmpty())
            return QStringLiteral("E-mail: ") + email + QStringLiteral(" Confira o e-mail e salve de novo.");
        return QStringLiteral("O servidor não aceitou os dados do cadastro.");
    }
    if (erro == QLatin1String("whatsapp_nao_cadastrado"))
        return QStringLiteral(
            "Para receber o aviso de desmarcação pelo WhatsApp, cadastre o seu Celular (aba "
            "Dados), ou escolha receber por e-mail.");
    if (erro == QLatin1String("payload_invalido"))
        return mensagemPayloadInvalido(corpo);
    return QStringLiteral("O servidor recusou a atualização do cadastro (código %1).").arg(status);
}

// Decides whether the registration stays owed. The named errors are tested before the status
// ranges, so "muitos_reenvios" and "email_falhou" stay owed even with a 4xx code. Without such a
// name, status 503 stays owed and 400 does not. The stored mark is cleared here but never set, so
// for a later retry it must have been set beforehand.
void tratarRespostaEnvio(
    int status, const QJsonObject& corpo, const QString& erroRede, const RetornoEnvio& retorno)
{
    const QString erro = corpo.value(QStringLiteral("erro")).toString();
    bool enviado = false;
    bool pendente = true;
    QString mensagem;
    if (status == 200) {
        enviado = true;
        pendente = false;
    } else if (erro == QLatin1String("muitos_reenvios")) {
        mensagem = mensagemMuitosReenvios(corpo);
    } else if (erro == QLatin1String("email_falhou")) {
        mensagem
            = QStringLiteral("O e-mail de confirmação para o endereço novo não pôde ser enviado agora. Tente "
                             "salvar de novo em alguns minutos.");
    } else if (ApiHttp::respostaIncompleta(status, corpo)) {
        // Said as it came; it stays owed, as without an answer.
        mensagem = erroRede;
    } else if (status == 0) {
        mensagem = QStringLiteral("Sem conexão com o servidor (") + erroRede + QStringLiteral(").");
    } else if (status == 429 || status >= 500) {
        mensagem = QStringLiteral("O servidor não respondeu como esperado (código %1).").arg(status);
    } else {
        // Refused for good: sending the same registration again would be
        // refused again, so it waits for the next save.
        pendente = false;
        mensagem = mensagemRecusa(status, erro, corpo);
    }
    // Cleared before retorno runs, so a callback that asks estaPendente sees the new state.
    if (!pendente)
        definirPendente(false);
    if (retorno)
        retorno(enviado, pendente, mensagem);
}

// NULL and the empty text are the same "no value" here.
bool difere(const QVariant& guardado, const QString& novo)
{
    return guardado.toString() != (novo.isNull() ? QString() : novo);
}

// Returns true only when the row was changed, which buscarProfissao passes on to its caller. The
// key stored is the one in the catalogue's entry, not the text received.
bool gravarProfissao(const QJsonObject& cadastro)
{
    const QString chave = Profissoes::porChave(cadastro.value(QStringLiteral("profissao")).toString()).chave;
    // The council is typed only for a profession outside the catalogue; the
    // others take it from the catalogue, and NULL says so.
    const QString conselho = chave == QLatin1String("outra")
        ? cadastro.value(QStringLiteral("conselho")).toString().trimmed()
        : QString();
    // The number comes from "registro", or from "crp" when that is empty. When neither has a
    // value, the shorter UPDATE below leaves the stored number as it is.
    QString registro = cadastro.value(QStringLiteral("registro")).toString().trimmed();
    if (registro.isEmpty())
        registro = cadastro.value(QStringLiteral("crp")).toString().trimmed();

    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT id, profissao, conselho, crp FROM meu_cadastro ORDER BY id LIMIT 1"))
        || !q.next())
        return false;
    const QVariant id = q.value(0);
    const bool muda = difere(q.value(1), chave) || difere(q.value(2), conselho)
        || (!registro.isEmpty() && difere(q.value(3), registro));
    if (!muda)
        return false;

    // A typed null QVariant is bound so that the column receives NULL and not an empty text.
    const QVariant conselhoSql
        = conselho.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(conselho);
    QSqlQuery u;
    if (!registro.isEmpty()) {
        u.prepare(
            QStringLiteral("UPDATE meu_cadastro SET profissao = ?, conselho = ?, crp = ? WHERE id = ?"));
        u.addBindValue(chave);
        u.addBindValue(conselhoSql);
        u.addBindValue(registro);
    } else {
        u.prepare(QStringLiteral("UPDATE meu_cadastro SET profissao = ?, conselho = ? WHERE id = ?"));
        u.addBindValue(chave);
        u.addBindValue(conselhoSql);
    }
    u.addBindValue(id);
    if (!u.exec()) {
        qWarning().noquote() << "CadastroServidor: não gravou a profissão vinda do servidor";
        return false;
    }
    return true;
}

} // namespace

// Starts from the struct's own defaults, which stay when there is no row or the query fails. Only
// the exact text "whatsapp" sets the channel; other stored values leave the default.
AvisoProfissional lerAvisoProfissional()
{
    criarTabelaAviso();
    AvisoProfissional aviso;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT ativo, canal FROM cfg_aviso_profissional WHERE id = 1 LIMIT 1"))
        && q.next()) {
        aviso.ativo = q.value(0).toInt() == 1;
        if (q.value(1).toString() == QLatin1String("whatsapp"))
            aviso.canal = QStringLiteral("whatsapp");
    }
    return aviso;
}

// The fixed id 1 with INSERT OR REPLACE keeps one row of settings, whether or not it existed
// before.
bool gravarAvisoProfissional(const AvisoProfissional& aviso)
{
    criarTabelaAviso();
    QSqlQuery q;
    q.prepare(
        QStringLiteral("INSERT OR REPLACE INTO cfg_aviso_profissional (id, ativo, canal) VALUES (1, ?, ?)"));
    q.addBindValue(aviso.ativo ? 1 : 0);
    q.addBindValue(aviso.canal);
    if (q.exec())
        return true;
    qWarning().noquote() << "CadastroServidor: não gravou o aviso de desmarcação:" << q.lastError().text();
    return false;
}

// Touches row 1 only; with no such row nothing is stored, and estaPendente goes on answering
// false.
void definirPendente(bool pendente)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE meu_cadastro SET cadastro_servidor_pendente = ? WHERE id = 1"));
    q.addBindValue(pendente ? 1 : 0);
    q.exec();
}

void marcarPendente()
{
    definirPendente(true);
}

// A failed query, a missing row and a NULL count as not owed.
bool estaPendente()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT cadastro_servidor_pendente FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        && q.next() && q.value(0).toInt() == 1;
}

QString normalizarTelefone(const QString& texto)
{
    QString d = Fmt::digitos(texto);
    // The country code is removed only at 12 or 13 digits: 5511987654321 becomes 11987654321,
    // while 55987654321 keeps its 55, which is then the area code.
    if ((d.size() == 12 || d.size() == 13) && d.startsWith(QLatin1String("55")))
        d.remove(0, 2);
    return d;
}

// Reads the row anew at each call, so a resend carries the registration as it is now. With nothing
// to send, or no manager or token, retorno runs before this returns and the stored mark is left
// alone.
void enviar(QNetworkAccessManager* nam, RetornoEnvio retorno)
{
    const QJsonObject corpo = montarCorpo();
    if (corpo.isEmpty()) {
        if (retorno)
            retorno(false, false, QStringLiteral("Não há dados do Meu Cadastro para enviar ao servidor."));
        return;
    }
    // Without a token the envelope answers 401 without sending anything; that
    // must not count as the server's refusal, or the owed send would be lost.
    if (!nam || tokenApi().isEmpty()) {
        if (retorno)
            retorno(false, true, ApiHttp::textoSemAcesso());
        return;
    }
    ApiHttp::requisitar(nam, "PUT", kCaminho, &corpo,
        [retorno](int status, const QJsonObject& resposta, const QString& erroRede) {
            tratarRespostaEnvio(status, resposta, erroRede, retorno);
        });
}

// Without a token this does nothing and the mark remains for a later call. After a successful send
// the mark is cleared before the callback runs, so the callback only logs.
void reenviarSePendente(QNetworkAccessManager* nam)
{
    if (!estaPendente() || tokenApi().isEmpty())
        return;
    enviar(nam, [](bool enviado, bool, const QString& mensagem) {
        if (enviado)
            qInfo().noquote() << "CadastroServidor: cadastro pendente enviado ao servidor";
        else
            qWarning().noquote() << "CadastroServidor: falha ao reenviar o cadastro pendente -" << mensagem;
    });
}

// The result tells whether the local row changed. Failures also give false, so the caller can't
// tell them from an answer equal to the row.
void buscarProfissao(QNetworkAccessManager* nam, std::function<void(bool)> retorno)
{
    if (tokenApi().isEmpty()) {
        if (retorno)
            retorno(false);
        return;
    }
    ApiHttp::requisitar(
        nam, "GET", kCaminho, nullptr, [retorno](int status, const QJsonObject& corpo, const QString&) {
            bool mudou = false;
            if (status != 200) {
                qWarning().noquote() << QStringLiteral(
                    "CadastroServidor: não buscou a profissão no servidor (código %1)")
                                            .arg(status);
            } else {
                const QJsonValue interno = corpo.value(QStringLiteral("cadastro"));
                const QJsonObject cadastro = interno.isObject() ? interno.toObject() : corpo;
                // Without this test an absent key would be looked up as an empty text, and the
                // result could replace the profession already stored.
                if (!cadastro.contains(QStringLiteral("profissao")))
                    qWarning().noquote() << "CadastroServidor: a resposta do cadastro não trouxe a profissão";
                else
                    mudou = gravarProfissao(cadastro);
            }
            if (retorno)
                retorno(mudou);
        });
}

} // namespace CadastroServidor
