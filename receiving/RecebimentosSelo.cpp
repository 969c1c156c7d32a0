#include "receiving/RecebimentosApiDetalhe.h"

#include "app/Segredos.h"
#include "server/ApiHttp.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QVarLengthArray>

#include <sodium.h>

#include <memory>

// The bank credentials leave this computer only inside a libsodium sealed box
// for the server's key, and only after that key has been proved to be the
// one whose SHA-256 the build pinned: a man in the middle that hands out its
// own key gets nothing.
namespace RecebimentosApi::detalhe {
namespace {

const QString kChavePublica = QStringLiteral("/v1/recebimentos/chave-publica");

// The credentials in the clear while the server's key is fetched: the only
// copy, wiped when done with or, at the latest, when the last reference goes.
class TextoClaro {
public:
    explicit TextoClaro(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    ~TextoClaro() { Segredos::apagar(m_bytes); }
    TextoClaro(const TextoClaro&) = delete;
    TextoClaro& operator=(const TextoClaro&) = delete;
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Length of `utf8` as a JSON string body, and the writing of it, escaped the
// way compact JSON writers do: quote, backslash and control characters.
char escapeCurto(char c)
{
    switch (c) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return 0;
    }
}

qsizetype tamanhoJson(const QByteArray& utf8)
{
    qsizetype n = 0;
    for (const char c : utf8)
        n += escapeCurto(c) ? 2 : (quint8(c) < 0x20 ? 6 : 1);
    return n;
}

char* escreverJson(char* p, const QByteArray& utf8)
{
    static const char hex[] = "0123456789abcdef";
    for (const char c : utf8) {
        if (const char e = escapeCurto(c)) {
            *p++ = '\\';
            *p++ = e;
        } else if (quint8(c) < 0x20) {
            *p++ = '\\';
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = hex[quint8(c) >> 4];
            *p++ = hex[quint8(c) & 0xf];
        } else {
            *p++ = c;
        }
    }
    return p;
}

char* escreverLiteral(char* p, const char* texto)
{
    while (*texto)
        *p++ = *texto++;
    return p;
}

// {"pfx_base64":...,"senha":...,"token_sandbox":...} written straight into
// one buffer of its final size, so no reallocation leaves an unwiped copy
// behind (a JSON object would keep copies of its own that cannot be wiped).
QByteArray montarTextoClaro(const QByteArray& pfx, const QString& senha, const QString& tokenSandbox)
{
    QByteArray base64 = pfx.isEmpty() ? QByteArray() : pfx.toBase64();
    QByteArray senhaUtf8 = pfx.isEmpty() ? QByteArray() : senha.toUtf8();
    QByteArray tokenUtf8 = tokenSandbox.toUtf8();

    struct Item {
        const char* chave;
        const QByteArray* valor;
    };
    QVarLengthArray<Item, 3> itens;
    if (!pfx.isEmpty()) {
        itens.append({ "\"pfx_base64\":\"", &base64 });
        itens.append({ "\"senha\":\"", &senhaUtf8 });
    }
    if (!tokenSandbox.isEmpty())
        itens.append({ "\"token_sandbox\":\"", &tokenUtf8 });

    qsizetype tamanho = 2 + qMax<qsizetype>(itens.size() - 1, 0); // braces and commas
    for (const Item& i : itens)
        tamanho += qsizetype(qstrlen(i.chave)) + tamanhoJson(*i.valor) + 1;
    QByteArray texto(tamanho, Qt::Uninitialized);
    char* p = texto.data();
    *p++ = '{';
    for (qsizetype n = 0; n < itens.size(); ++n) {
        if (n > 0)
            *p++ = ',';
        p = escreverLiteral(p, itens[n].chave);
        p = escreverJson(p, *itens[n].valor);
        *p++ = '"';
    }
    *p++ = '}';
    Q_ASSERT(p == texto.constData() + texto.size());

    Segredos::apagar(base64);
    Segredos::apagar(senhaUtf8);
    Segredos::apagar(tokenUtf8);
    return texto;
}

QString digestDaChave(const QString& chaveBase64)
{
    const QByteArray chave = QByteArray::fromBase64(chaveBase64.toLatin1());
    return QString::fromLatin1(QCryptographicHash::hash(chave, QCryptographicHash::Sha256).toHex());
}

bool chaveConfere(const QString& digest)
{
    const QString fixado = QString::fromLatin1(digestFixadoDaChave());
    return !fixado.isEmpty() && digest.compare(fixado, Qt::CaseInsensitive) == 0;
}

// The sealed box of `texto` for `chave`, in Base64; `texto` is wiped whatever
// happens. Empty, with *erro, on failure.
QString selar(const QByteArray& chave, QByteArray& texto, QString* erro)
{
    if (sodium_init() < 0) {
        Segredos::apagar(texto);
        *erro = QStringLiteral("Falha ao iniciar a criptografia (libsodium).");
        return QString();
    }
    if (chave.size() != crypto_box_PUBLICKEYBYTES) {
        Segredos::apagar(texto);
        *erro = QStringLiteral("Chave do servidor com tamanho inválido.");
        return QString();
    }
    QByteArray selado(texto.size() + qsizetype(crypto_box_SEALBYTES), Qt::Uninitialized);
    const int r = crypto_box_seal(reinterpret_cast<unsigned char*>(selado.data()),
        reinterpret_cast<const unsigned char*>(texto.constData()),
        static_cast<unsigned long long>(texto.size()),
        reinterpret_cast<const unsigned char*>(chave.constData()));
    Segredos::apagar(texto);
    if (r != 0) {
        *erro = QStringLiteral("Falha ao selar o certificado.");
        return QString();
    }
    return QString::fromLatin1(selado.toBase64());
}

Resultado falhou(int status, const QString& erro, const QString& mensagem)
{
    Resultado r;
    r.status = status;
    r.erro = erro;
    r.mensagem = mensagem;
    return r;
}

} // namespace

void selarEEnviar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject& corpo, QByteArray pfx, QString senha, QString tokenSandbox, Callback callback)
{
    auto texto = std::make_shared<TextoClaro>(montarTextoClaro(pfx, senha, tokenSandbox));
    Segredos::apagar(pfx);
    Segredos::apagar(senha);
    Segredos::apagar(tokenSandbox);

    QPointer<QNetworkAccessManager> gerente(nam);
    ApiHttp::requisitar(nam, "GET", kChavePublica, nullptr,
        [gerente, metodo, caminho, corpo, callback, texto](
            int status, const QJsonObject& resposta, const QString& erroRede) {
            if (status != 200) {
                Segredos::apagar(texto->bytes());
                Resultado r = montarResultado(status, resposta, erroRede);
                if (r.ok) {
                    // Another 2xx brought no key either: the account was not
                    // sent, and the caller must not read it as registered.
                    r.ok = false;
                    r.erro = resposta.value(QLatin1String("erro")).toString();
                    r.mensagem = mensagemDeErro(status, resposta, erroRede);
                }
                responder(callback, r);
                return;
            }
            const QString chave = resposta.value(QLatin1String("chave_publica")).toString();
            if (!chaveConfere(digestDaChave(chave))) {
                Segredos::apagar(texto->bytes());
                responder(callback,
                    falhou(200, QStringLiteral("chave_nao_conferida"),
                        QStringLiteral(
                            "Não foi possível conferir a chave do servidor. Nada foi enviado.\n\nSe o "
                            "problema continuar, atualize o Orvela ou fale com o suporte.")));
                return;
            }
            QString erro;
            const QString selado = selar(QByteArray::fromBase64(chave.toLatin1()), texto->bytes(), &erro);
            if (selado.isEmpty()) {
                responder(callback, falhou(0, QStringLiteral("falha_selo"), erro));
                return;
            }
            QJsonObject comSelo = corpo;
            comSelo.insert(QStringLiteral("credenciais_seladas"), selado);
            chamar(gerente, metodo, caminho, &comSelo, callback);
        });
}

} // namespace RecebimentosApi::detalhe
