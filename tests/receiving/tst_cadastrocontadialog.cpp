/*
 * Drives the account registration dialog through its widgets, against a test HTTP server that
 * answers by method and path and keeps the requests it received. Message boxes are replaced by
 * Caixa: a test queues the answer first, performs the click that opens the box, then reads the
 * texts shown with caixasVistas, which returns those since the previous call. The dialog asks for
 * the bank list as soon as it is built, so replies must be set before abrir, and tests wait for
 * the list before filling in the form. From there they follow the sealed account request, the
 * e-mailed code and the refusals that must send nothing.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/Digitar.h"
#include "support/ServidorRecebimentosTeste.h"
#include "support/Telas.h"

#include "receiving/CadastroContaDialog.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kBancos = QStringLiteral("/v1/recebimentos/bancos");
// The account id is appended to this path for the confirmation, as in "/42/confirmar".
const QString kContas = QStringLiteral("/v1/recebimentos/contas");
// Written as a UUID, which fits the key type "aleatoria" that abrir passes along with it.
const QString kChave = QStringLiteral("123e4567-e89b-12d3-a456-426614174000");

// The text must be a JSON object; anything else would turn into an empty one, which the dialog
// treats like a missing list.
Resposta bancos(const char* json)
{
    return Resposta::json(200, QJsonDocument::fromJson(json).object());
}

// The sandbox environment asks for a token and production does not, so the environment passed to
// abrir decides whether the token field takes part. The two scopes return in the hint of the
// client_id field.
const char* const kSicoob = R"({"bancos": [{"id": "sicoob", "nome": "Sicoob", "disponivel": true,
    "portal": "https:\/\/dev.exemplo\/?a=1&b=<2>", "escopos": ["cob.read", "pix.read"],
    "ambientes": [{"ambiente": "sandbox", "exige_certificado": true, "exige_token_sandbox": true},
                  {"ambiente": "producao", "exige_certificado": true}]}]})";

// Finds a field by its label, through the label's buddy, so the text must match exactly, colon
// included. Hidden fields are found as well, which the visibility checks need. The result is null
// when no label matches or its buddy is not a line edit.
QLineEdit* campo(QWidget* d, const QString& rotulo)
{
    for (auto* l : d->findChildren<QLabel*>())
        if (l->text() == rotulo)
            return qobject_cast<QLineEdit*>(l->buddy());
    return nullptr;
}

// The message area is recognised by its selectable text, not by a name. The first such label wins,
// so another selectable label placed earlier in the dialog would be picked instead.
QLabel* status(QWidget* d)
{
    for (auto* l : d->findChildren<QLabel*>())
        if (l->textInteractionFlags() & Qt::TextSelectableByMouse)
            return l;
    return nullptr;
}

// An empty result means that nothing is missing. The label may keep its old text while hidden, so
// isHidden() decides. The tests do not show the dialog, and isVisible() would then be false for
// its fields too.
QString faltas(QWidget* d)
{
    for (auto* l : d->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Falta: ")))
            return l->isHidden() ? QString() : l->text();
    return QString();
}

} // namespace

class TesteCadastroContaDialog : public QObject {
    Q_OBJECT

    ServidorRecebimentosTeste* servidor = nullptr;
    // The dialog gets this as a plain pointer. The dialogs are local to the tests, so they are
    // destroyed before cleanup hands it to encerrar.
    QNetworkAccessManager* nam = nullptr;
    // Lives as long as the test object, so files stay between tests; writing the same name again
    // replaces the content.
    QTemporaryDir pasta;

    // Without an id the dialog registers a new account. The code-only mode goes with the id of an
    // account that already exists.
    std::unique_ptr<CadastroContaDialog> abrir(const QString& ambiente, bool somenteCodigo = false,
        const QString& contaId = QString())
    {
        return std::make_unique<CadastroContaDialog>(nam, ambiente, contaId, false, QStringLiteral("Sicoob PJ"),
            kChave, QStringLiteral("aleatoria"), somenteCodigo, nullptr);
    }

    // Returns the full path, or an empty string if the file could not be opened or written in
    // full. The file is closed when the function returns, so the dialog reads the complete
    // content.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return f.fileName();
    }

    // Fills everything a released bank with certificate asks for.
    static void preencher(CadastroContaDialog* d, const QString& certificado, const QString& senha)
    {
        digitar(campo(d, QStringLiteral("client_id:")), QStringLiteral("cli-1"));
        // The path is queued before the click because the file picker opens inside click();
        // afterwards would be too late.
        Caixa::responder(certificado);
        Telas::botao(d, QStringLiteral("Escolher..."))->click();
        digitar(campo(d, QStringLiteral("Senha do certificado:")), senha);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Sessao::detalhe::zerar();
        // Answers and texts left by an earlier test would otherwise be taken by the first box of
        // this one.
        Caixa::limpar();
        servidor = new ServidorRecebimentosTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        servidor->publicarChaveDeTeste();
        // This is the default list. A test that needs another one calls quando again for the same
        // path before it opens the dialog.
        servidor->quando("GET", kBancos, bancos(kSicoob));
        ServidorApiTeste::usarToken(QStringLiteral("tok-rec"));
        nam = new QNetworkAccessManager;
    }

    void cleanup()
    {
        // Server and network manager are shut down together, and both pointers are then set to
        // null so that no later code uses the old objects.
        ServidorApiTeste::encerrar(servidor, nam);
        servidor = nullptr;
        nam = nullptr;
        Caixa::limpar();
    }

    void listaDeBancos_data()
    {
        QTest::addColumn<QByteArray>("resposta"); // empty: the server fails
        QTest::addColumn<QString>("itens"); // "-" marks a disabled item
        QTest::addColumn<bool>("liberada");
        QTest::addColumn<QString>("falta");
        QTest::addColumn<bool>("certificado");
        QTest::addColumn<bool>("token");
        // With no usable bank the dialog falls back to asking for a certificate and not for a
        // token, which is why the rows sharing this text end in true and false.
        const QString semBanco = QStringLiteral(
            "Falta: um banco liberado para este ambiente (ainda não há), o client_id, o certificado (.pfx), a senha "
            "do certificado.");
        // Two reasons to stay disabled: A has the production environment but is not available, B
        // is available but just for the sandbox, while the dialog is opened for production.
        QTest::newRow("nothing released here")
            << QByteArray(R"({"bancos": [{"id": "a", "nome": "A", "disponivel": false,
                   "ambientes": [{"ambiente": "producao"}]},
                   {"id": "b", "nome": "B", "disponivel": true, "ambientes": [{"ambiente": "sandbox"}]}]})")
            << "-A (em breve);-B (em breve)" << false << semBanco << true << false;
        // The placeholder carries no "-", as the item itself is enabled; it is the whole list that
        // is disabled.
        QTest::newRow("empty list") << QByteArray(R"({"bancos": []})") << "(nenhum banco)" << false << semBanco
                                    << true << false;
        QTest::newRow("no bancos key") << QByteArray(R"({"lista": []})") << "(nenhum banco)" << false << semBanco
                                       << true << false;
        // Without an id there is nothing to send as "banco", so the entry stays disabled although
        // it is marked available for production.
        QTest::newRow("bank without id")
            << QByteArray(R"({"bancos": [{"nome": "X", "disponivel": true, "ambientes": [{"ambiente": "producao"}]}]})")
            << "-X (em breve)" << false << semBanco << true << false;
        // An object in place of the array counts as no environment at all, even if it names the
        // right one.
        QTest::newRow("environments not a list")
            << QByteArray(R"({"bancos": [{"id": "x", "nome": "X", "disponivel": true, "ambientes": {"ambiente": "producao"}}]})")
            << "-X (em breve)" << false << semBanco << true << false;
        // The first entry is disabled and the second must be the one chosen. Its own flags then
        // rule the form: no certificate or password is asked, and the token is, even in
        // production.
        QTest::newRow("released, no certificate, a token")
            << QByteArray(R"({"bancos": [{"id": "n", "nome": "Novo", "disponivel": false, "ambientes": []},
                   {"id": "s", "nome": "Simulado", "disponivel": true,
                   "ambientes": [{"ambiente": "producao", "exige_certificado": false, "exige_token_sandbox": true}]}]})")
            << "-Novo (em breve);Simulado" << true << "Falta: o client_id, o token do teste (sandbox)." << false
            << true;
        QTest::newRow("server fails") << QByteArray() << "(não foi possível buscar os bancos)" << false << semBanco
                                      << true << false;
    }
    void listaDeBancos()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(QString, itens);
        QFETCH(bool, liberada);
        QFETCH(QString, falta);
        QFETCH(bool, certificado);
        QFETCH(bool, token);
        servidor->quando("GET", kBancos,
            resposta.isEmpty() ? Resposta::json(500, { { "erro", "x" } }) : bancos(resposta.constData()));
        // The reply has to be set before this, as the request starts with the dialog.
        auto d = abrir(QStringLiteral("producao"));
        auto* lista = d->findChild<QComboBox*>();
        // No event loop has run since the dialog was built, so the reply cannot have been handled
        // yet and the waiting text is certain to be seen.
        QCOMPARE(lista->currentText(), QStringLiteral("Buscando os bancos no servidor..."));
        // The 48 characters cover the text up to the first comma; the other missing fields after
        // it are not compared here.
        QCOMPARE(faltas(d.get()).left(48), QStringLiteral("Falta: a lista de bancos (buscando no servidor),"));
        QTRY_VERIFY(!lista->currentText().startsWith(QStringLiteral("Buscando")));
        QStringList vistos;
        // Whether an entry can be chosen is kept per item, which QComboBox does not tell; the
        // standard item model behind it does.
        auto* modelo = qobject_cast<QStandardItemModel*>(lista->model());
        for (int i = 0; i < lista->count(); ++i)
            vistos << (modelo->item(i)->isEnabled() ? QString() : QStringLiteral("-")) + lista->itemText(i);
        QCOMPARE(vistos.join(QLatin1Char(';')), itens);
        QCOMPARE(lista->isEnabled(), liberada);
        QCOMPARE(faltas(d.get()), falta);
        // Even with a released bank the button stays off, since the client_id is still empty.
        QVERIFY(!Telas::botao(d.get(), QStringLiteral("Enviar"))->isEnabled());
        QCOMPARE(!campo(d.get(), QStringLiteral("Senha do certificado:"))->isHidden(), certificado);
        QCOMPARE(!campo(d.get(), QStringLiteral("Token do teste (sandbox):"))->isHidden(), token);
        if (resposta.isEmpty())
            QVERIFY(status(d.get())->text().endsWith(
                QStringLiteral("\n\nFeche esta janela e abra de novo para tentar outra vez.")));
    }

    // The bank's portal comes from the server: a link only when it is an https
    // address, otherwise plain text that opens nothing.
    void portalSoHttpsViraLink_data()
    {
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QString>("href"); // empty: no link
        // In the link the ampersand is written as an HTML entity and the angle brackets are
        // percent-encoded, so the address cannot end the attribute early.
        QTest::newRow("https") << "https://dev.exemplo/?a=1&b=<2>"
                               << "https://dev.exemplo/?a=1&amp;b=%3C2%3E";
        // Scheme and host are lowered in the link, the path is left alone. The text on screen
        // still shows the address as received.
        QTest::newRow("HTTPS maiúsculo") << "HTTPS://Dev.Exemplo/x"
                                         << "https://dev.exemplo/x";
        QTest::newRow("http") << "http://dev.exemplo/"
                              << "";
        QTest::newRow("arquivo") << "file:///etc/passwd"
                                 << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        // The scheme alone is not enough: an address without a host must stay plain text.
        QTest::newRow("https sem servidor") << "https:///etc/passwd"
                                            << "";
        QTest::newRow("sem esquema") << "dev.exemplo/portal"
                                     << "";
        // Markup from the server must be read as characters and must not bring in a link of its
        // own.
        QTest::newRow("marcação") << "<a href=\"file:///x\">banco</a>"
                                  << "";
    }
    void portalSoHttpsViraLink()
    {
        QFETCH(QString, portal);
        QFETCH(QString, href);
        // Starts from the usual reply and changes the portal alone. Qt's JSON values are copies,
        // so the changed bank has to be put back into the list and the list back into the reply.
        QJsonObject resposta = QJsonDocument::fromJson(kSicoob).object();
        QJsonArray lista = resposta.value(QStringLiteral("bancos")).toArray();
        QJsonObject banco = lista.at(0).toObject();
        banco.insert(QStringLiteral("portal"), portal);
        lista.replace(0, banco);
        resposta.insert(QStringLiteral("bancos"), lista);
        servidor->quando("GET", kBancos, Resposta::json(200, resposta));
        auto d = abrir(QStringLiteral("producao"));
        QLabel* rotulo = nullptr;
        // The lambda is tried again until the reply has been handled. The label is known by
        // opening external links and not being hidden, so it is found in the rows without a link
        // too.
        QTRY_VERIFY((rotulo = [&]() -> QLabel* {
            for (auto* l : d->findChildren<QLabel*>())
                if (l->openExternalLinks() && !l->isHidden())
                    return l;
            return nullptr;
        }()));
        const QString texto = rotulo->text();
        QCOMPARE(texto.contains(QStringLiteral("<a ")), !href.isEmpty());
        if (!href.isEmpty())
            QVERIFY2(texto.contains(QStringLiteral("<a href=\"") + href + QStringLiteral("\">")),
                qPrintable(texto));
        // Rendering the text and taking it back as plain text gives what a person reads. It must
        // be the portal exactly as received, with or without a link.
        QTextDocument visto;
        visto.setHtml(texto);
        QCOMPARE(visto.toPlainText(),
            QStringLiteral("O aplicativo da API PIX é criado em ") + portal + QLatin1Char('.'));
    }

    // A whole registration: what the server opens from the seal is exactly the
    // file and the password typed; nothing of them stays in the form.
    void registroCompleto_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("senha");
        // The accents make the password longer in UTF-8 than in characters, so a wrong encoding on
        // the way into the seal would show.
        QTest::newRow("test environment, accented password") << "sandbox" << "sênha-ção 1";
        QTest::newRow("production") << "producao" << "segredo";
    }
    void registroCompleto()
    {
        QFETCH(QString, ambiente);
        QFETCH(QString, senha);
        const bool token = ambiente == QLatin1String("sandbox");
        // 37 is odd, so the steps i * 37 modulo 256 run through all byte values: 0, 37, 74 and,
        // for i = 7, 259 - 256 = 3. Zero bytes and bytes that are not valid text must survive the
        // trip.
        QByteArray pfx(3000, '\0');
        for (int i = 0; i < pfx.size(); ++i)
            pfx[i] = char((i * 37) % 256);
        const QString caminho = arquivo(QStringLiteral("a1.pfx"), pfx);
        // The names hold angle brackets to prove that they are shown as text. The warning flag and
        // the "regravado" format each add a line to the success message checked below.
        servidor->quandoReceberConta(Resposta::json(201,
            QJsonDocument::fromJson(R"({"conta_id": 42, "codigo_enviado_para": "<ana>@x.com",
                "certificado": {"titular": "<b>Ana</b>", "documento": "123", "vence_em": "2027-05-01T12:00:00.000Z",
                "alerta_vencimento": true, "dias_para_vencer": 12, "formato": "regravado"}})")
                .object()));
        // The first confirmation is made to fail, which is replaced further down by a reply that
        // succeeds.
        servidor->quando("POST", kContas + QStringLiteral("/42/confirmar"),
            Resposta::json(500, { { "erro", "x" }, { "detalhes", "<i>fora</i>" } }));
        auto d = abrir(ambiente);
        QCOMPARE(d->windowTitle(), QStringLiteral("Baixa automática: Sicoob PJ") + (token ? QStringLiteral(" — TESTE") : QString()));
        QTRY_VERIFY(d->findChild<QComboBox*>()->isEnabled());
        QCOMPARE(campo(d.get(), QStringLiteral("client_id:"))->toolTip(),
            QStringLiteral("O client_id do aplicativo criado no portal de desenvolvedores do banco, só com os escopos "
                           "cob.read, pix.read."));
        preencher(d.get(), caminho, senha);
        // The blanks around the token are removed before sealing; the opened seal must hold
        // "tok-9".
        if (token)
            digitar(campo(d.get(), QStringLiteral("Token do teste (sandbox):")), QStringLiteral(" tok-9 "));
        QCOMPARE(faltas(d.get()), QString());
        Caixa::responder(QMessageBox::Yes);
        Telas::botao(d.get(), QStringLiteral("Enviar"))->click();
        // The question shows the file name without its folder, and for the token just that it was
        // filled in. The password is not mentioned.
        QCOMPARE(caixasVistas(),
            QStringList(QStringLiteral("Enviar a conta | Conferir antes de enviar:\n\nBanco: Sicoob\nChave PIX (Chave "
                                       "aleatória): ")
                + kChave + QStringLiteral("\nclient_id: cli-1\nCertificado: a1.pfx")
                + (token ? QStringLiteral("\nToken do teste: (preenchido)") : QString())
                + QStringLiteral("\n\nEstá tudo certo?")));
        // Both secrets leave the form within the click, before the server has answered.
        QVERIFY(campo(d.get(), QStringLiteral("Senha do certificado:"))->text().isEmpty());
        QVERIFY(campo(d.get(), QStringLiteral("Token do teste (sandbox):"))->text().isEmpty());
        auto* codigo = campo(d.get(), QStringLiteral("Código:"));
        // The code field's parent appears once the account request has been accepted, so this also
        // waits for that reply.
        QTRY_VERIFY(!codigo->parentWidget()->isHidden());

        const QList<ServidorHttpTeste::Pedido> pedidos = servidor->pedidosDeConta();
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos.first().metodo, QByteArray("POST"));
        const QJsonObject corpo = pedidos.first().json();
        QCOMPARE(corpo.value("banco").toString(), QStringLiteral("sicoob"));
        QCOMPARE(corpo.value("ambiente").toString(), ambiente);
        QCOMPARE(corpo.value("chave_pix").toString(), kChave);
        // The password must not stand in the request in clear; it is read back below from the
        // opened seal.
        QVERIFY(!pedidos.first().corpo.contains(senha.toUtf8()));
        const QJsonObject aberto = QJsonDocument::fromJson(ServidorRecebimentosTeste::abrirSelo(pedidos.first())).object();
        QCOMPARE(QByteArray::fromBase64(aberto.value("pfx_base64").toString().toLatin1()), pfx);
        QCOMPARE(aberto.value("senha").toString(), senha);
        // In production an absent token and an empty one read the same here, as a missing key also
        // gives an empty string.
        QCOMPARE(aberto.value("token_sandbox").toString(), token ? QStringLiteral("tok-9") : QString());
        QCOMPARE(d->contaId(), QStringLiteral("42"));

        // The expiry is compared as a local date, converted in the same way here, so the check
        // does not depend on the machine's zone.
        QCOMPARE(Telas::textoSimples(status(d.get())->text()),
            QStringLiteral("✅ Certificado aceito: <b>Ana</b> (123), válido até %1.\n⚠ Atenção: o certificado vence em "
                           "12 dias. Renove logo.\n(O certificado estava num formato antigo e foi convertido no "
                           "servidor, com a mesma senha.)")
                .arg(QDateTime::fromString(QStringLiteral("2027-05-01T12:00:00.000Z"), Qt::ISODateWithMs)
                         .toLocalTime()
                         .toString(QStringLiteral("dd/MM/yyyy"))));
        auto* grupo = d->findChildren<QGroupBox*>().first();
        // Once accepted, the account data can no longer be edited or sent a second time; just the
        // code part goes on.
        QVERIFY(!grupo->isEnabled());
        QCOMPARE(grupo->title(), QStringLiteral("1. Dados da conta no banco — ✅ enviados"));

        // A later server message shows as typed, after the rich success line.
        digitar(codigo, QStringLiteral("123456"));
        Telas::botao(d.get(), QStringLiteral("Confirmar"))->click();
        QTRY_VERIFY(status(d.get())->text().startsWith(QStringLiteral("❌ ")));
        // The success message before it was rich text. If the format were not set back, the tags
        // in the server's detail would be rendered.
        QCOMPARE(status(d.get())->textFormat(), Qt::PlainText);
        QVERIFY(status(d.get())->text().contains(QStringLiteral("<i>fora</i>")));
        // Rejected is 0, also the value of a dialog not yet closed, so this says that the failed
        // confirmation did not accept it.
        QCOMPARE(d->result(), int(QDialog::Rejected));

        servidor->quando("POST", kContas + QStringLiteral("/42/confirmar"),
            Resposta::json(200, { { "status", "aguardando_equipe" } }));
        // The code is not typed again: it stays in the field after a failure, and the last request
        // must carry it.
        Telas::botao(d.get(), QStringLiteral("Confirmar"))->click();
        QTRY_COMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(caixasVistas(),
            QStringList(QStringLiteral("Conta enviada | Tudo certo com o certificado e com o banco.\n\nAgora a conta "
                                       "passa pela análise da equipe do Orvela. Você recebe um e-mail quando ela for "
                                       "liberada.")));
        QCOMPARE(servidor->pedidosPara(kContas + QStringLiteral("/42/confirmar")).last().json().value("codigo").toString(),
            QStringLiteral("123456"));
    }

    void checagensDoEnvio_data()
    {
        // The limit is 65536 bytes, which is still accepted; 65537 is refused. Negative numbers
        // pick the cases that are not about size.
        QTest::addColumn<int>("tamanho"); // -1: a folder, -2: no file
        QTest::addColumn<QString>("caixa");
        const QString escolha = QStringLiteral("Certificado | Escolha o arquivo .pfx do certificado.");
        QTest::newRow("one byte too big")
            << 65537 << "Certificado | Esse arquivo é grande demais para ser um certificado .pfx.";
        QTest::newRow("the limit goes on to the question") << 65536 << "Enviar a conta | Conferir antes de enviar:";
        QTest::newRow("a folder") << -1 << escolha;
        QTest::newRow("a file that is gone") << -2 << escolha;
    }
    void checagensDoEnvio()
    {
        QFETCH(int, tamanho);
        QFETCH(QString, caixa);
        // No test writes a file of this name, so the path is valid but leads nowhere.
        QString caminho = pasta.filePath(QStringLiteral("sumiu.pfx"));
        if (tamanho == -1)
            caminho = pasta.path();
        else if (tamanho >= 0)
            caminho = arquivo(QStringLiteral("c.pfx"), QByteArray(tamanho, 'x'));
        auto d = abrir(QStringLiteral("producao"));
        QTRY_VERIFY(d->findChild<QComboBox*>()->isEnabled());
        preencher(d.get(), caminho, QStringLiteral("s3nha"));
        // In the row at the limit this answers the question, so that row ends without sending
        // anything either.
        Caixa::responder(QMessageBox::No);
        Telas::botao(d.get(), QStringLiteral("Enviar"))->click();
        const QStringList vistas = caixasVistas();
        QCOMPARE(vistas.size(), 1);
        QVERIFY2(vistas.first().startsWith(caixa), qPrintable(vistas.first()));
        // A request sent by mistake would need a moment to arrive; without the wait the lists
        // would be empty regardless.
        QTest::qWait(50);
        QVERIFY(servidor->pedidosDeConta().isEmpty());
        // Not even the public key for the seal is fetched before the file passes and the question
        // is answered with yes.
        QVERIFY(servidor->pedidosPara(ServidorRecebimentosTeste::kChavePublica).isEmpty());
        // A refusal keeps what was typed, so the person can choose another file and go on.
        QCOMPARE(campo(d.get(), QStringLiteral("Senha do certificado:"))->text(), QStringLiteral("s3nha"));
        // Closing a form typed but never sent asks first.
        Caixa::responder(QMessageBox::No);
        d->reject();
        QCOMPARE(caixasVistas(), QStringList(QStringLiteral("Baixa automática | Descartar as alterações?")));
        QCOMPARE(d->result(), int(QDialog::Rejected));
    }

    void chaveRecusadaAntesDeTudo()
    {
        auto d = abrir(QStringLiteral("producao"));
        QTRY_VERIFY(d->findChild<QComboBox*>()->isEnabled());
        campo(d.get(), QStringLiteral("Chave PIX:"))->setText(QStringLiteral("não é chave"));
        // The bank is not in this list, as it is already released and chosen; the key comes first
        // among what is missing.
        QCOMPARE(faltas(d.get()),
            QStringLiteral("Falta: uma chave PIX válida para o tipo escolhido, o client_id, o certificado (.pfx), a "
                           "senha do certificado."));
        // Called directly because the button is disabled while something is missing, and click()
        // does nothing on a disabled button. The check inside must hold by itself, and the key is
        // looked at before the empty fields.
        d->enviar();
        const QStringList vistas = caixasVistas();
        QCOMPARE(vistas.size(), 1);
        QVERIFY(vistas.first().startsWith(QStringLiteral("Chave PIX | Chave aleatória inválida.")));
    }

    void somenteCodigo_data()
    {
        QTest::addColumn<QString>("statusConta");
        QTest::addColumn<int>("caixas");
        // An account that is active at once closes the dialog without a word; the notice belongs
        // to the one still waiting for the staff.
        QTest::newRow("active at once: no box") << "ativa" << 0;
        QTest::newRow("waits for the staff") << "aguardando_equipe" << 1;
    }
    void somenteCodigo()
    {
        QFETCH(QString, statusConta);
        QFETCH(int, caixas);
        servidor->quando("POST", kContas + QStringLiteral("/7/confirmar"), Resposta::json(200, { { "status", statusConta } }));
        auto d = abrir(QStringLiteral("producao"), true, QStringLiteral("7"));
        // The group with the bank data is the first one in the dialog, the same that is disabled
        // after a complete registration.
        QVERIFY(d->findChildren<QGroupBox*>().first()->isHidden());
        auto* codigo = campo(d.get(), QStringLiteral("Código:"));
        QPushButton* confirmar = Telas::botao(d.get(), QStringLiteral("Confirmar"));
        // The letter is dropped while typing, leaving four digits, which are too few for the
        // button.
        digitar(codigo, QStringLiteral("12a45"));
        QCOMPARE(codigo->text(), QStringLiteral("1245"));
        QVERIFY(!confirmar->isEnabled());
        // The digits are added to the "1245" already there; the seventh is cut off, so "1245678"
        // becomes "124567".
        digitar(codigo, QStringLiteral("678"));
        QCOMPARE(codigo->text(), QStringLiteral("124567"));
        QVERIFY(confirmar->isEnabled());
        confirmar->click();
        // Checked before the reply can be handled: the button is off while the request is under
        // way, so a second click cannot send the code twice.
        QVERIFY(!confirmar->isEnabled());
        QCOMPARE(confirmar->text(), QStringLiteral("Confirmando..."));
        QTRY_COMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(caixasVistas().size(), caixas);
        // In this mode the bank list is not needed and must not be requested.
        QVERIFY(servidor->pedidosPara(kBancos).isEmpty());
        QCOMPARE(d->contaId(), QStringLiteral("7"));
    }
};

ORVELA_TESTE_MAIN(TesteCadastroContaDialog)
#include "tst_cadastrocontadialog.moc"
