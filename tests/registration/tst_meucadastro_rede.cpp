// The registration page against the loopback stand-ins of the maker's server
// and of the postal-code service: the send after a save, the profession read
// back, the address lookup and the test e-mail, with replies of every shape.
#include "MeuCadastroTeste.h"

#include "support/ServidorApiTeste.h"

#include "app/Preferencias.h"
#include "phones/Celulares.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QApplication>

#include <memory>

using namespace MeuCadastroTeste;
using Resposta = ServidorHttpTeste::Resposta;
// Lets Resposta travel in the columns of the data-driven tests, where QTest::addColumn and QFETCH
// pass values by their Qt meta type. The macro specialises a Qt template, so it has to stay at
// global scope, outside the namespace below.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

const QString kEmail = QStringLiteral("/v1/avisos/email");

// A complete answer of the postal-code service. Its keys are not the page's field names:
// cepRespostas expects "logradouro" in the field "endereco" and "localidade" in "cidade".
QJsonObject endereco()
{
    return { { QStringLiteral("logradouro"), QStringLiteral("Avenida Paulista") },
        { QStringLiteral("bairro"), QStringLiteral("Bela Vista") },
        { QStringLiteral("localidade"), QStringLiteral("São Paulo") },
        { QStringLiteral("uf"), QStringLiteral("SP") } };
}

} // namespace

class TesteMeuCadastroRede : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorApiTeste> api;
    std::unique_ptr<ServidorHttpTeste> cep;

    // Counts the requests that match both method and path exactly. Nothing in this class clears
    // the server's list, so the count runs from init() on: formatoNomeNoCelular expects 1 after
    // its first save and 2 after its second.
    int quantos(const QByteArray& metodo, const QString& caminho) const
    {
        int n = 0;
        for (const auto& p : api->pedidos())
            n += p.metodo == metodo && p.caminho == caminho;
        return n;
    }

    // Saves the stored registration again with `resposta` as the server's answer.
    std::unique_ptr<MeuCadastro> salvarCom(const Resposta& resposta)
    {
        // The answer is set before the page exists, so it is in place whenever the page sends.
        api->quandoEnviarCadastro(resposta);
        auto p = std::make_unique<MeuCadastro>();
        botao(p.get(), QStringLiteral("Alterar"))->click();
        botao(p.get(), QStringLiteral("Salvar"))->click();
        // The page is handed back alive because its message box comes only with the server's
        // answer. A caller that drops the pointer early closes the page and gets no box, which the
        // second half of semResposta relies on.
        return p;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Sessao::detalhe::zerar();
        Caixa::limpar();
        api = std::make_unique<ServidorApiTeste>();
        QVERIFY(api->ligar());
        api->concederCracha();
        // By default the read of the registration finds nothing on the server, so the profession
        // shown is the stored one. profissaoDoServidor replaces this answer before it builds its
        // pages.
        api->quandoBuscarCadastro(Resposta::json(404, {}));
        cep = std::make_unique<ServidorHttpTeste>();
        QVERIFY(cep->iniciar());
        Preferencias::loja().setValue(QStringLiteral("servidor/url_cep"), cep->url());
        ServidorApiTeste::usarToken(QStringLiteral("tok-cadastro"));
    }
    void cleanup()
    {
        api.reset();
        cep.reset();
        Sessao::detalhe::zerar();
        // semResposta lowers the limit to 300 ms. QtTest calls cleanup() after a failed check too,
        // so a failure halfway through that test does not leave the short limit to the tests that
        // follow.
        ApiHttp::definirTempoLimiteMs(30000);
        Caixa::limpar();
        AmbienteTeste::limparDados();
    }

    // The first save of an empty table never sends: the page took no token
    // copy; the pending mark waits for the server link.
    void primeiroSalvarNaoEnvia()
    {
        MeuCadastro p;
        linha(&p, "nome")->setText(QStringLiteral("Ana"));
        linha(&p, "registro")->setText(QStringLiteral("061234"));
        linha(&p, "email")->setText(QStringLiteral("ana@exemplo.com"));
        botao(&p, QStringLiteral("Salvar"))->click();
        // The box is there as soon as click() returns, without any server answer. With a stored
        // registration it comes only after the answer, see resultadoDoEnvio.
        QCOMPARE(caixas(), QStringList { QStringLiteral("Sucesso | Dados salvos com sucesso!") });
        // Requests leave through the event loop, so a count taken right after the click would be
        // zero in any case. The pause gives an unwanted PUT or GET time to arrive before the zeros
        // are checked.
        QTest::qWait(100);
        QCOMPARE(quantos("PUT", ServidorApiTeste::kCadastro), 0);
        QCOMPARE(quantos("GET", ServidorApiTeste::kCadastro), 0);
        QCOMPARE(coluna("cadastro_servidor_pendente").toInt(), 1);
    }

    void resultadoDoEnvio_data()
    {
        // "caixa" is looked for inside "title | text", so a row can hold the whole message or only
        // a telling part such as "(código 502)". "pendente" is the mark expected in the database
        // afterwards: 1 when the send is to be tried again, 0 when it is settled.
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<int>("icone");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<int>("pendente");
        QTest::newRow("taken") << Resposta::json(200, {}) << int(QMessageBox::Information)
                               << "Sucesso | Dados salvos com sucesso!" << 0;
        QTest::newRow("server error")
            << Resposta::json(500, {}) << int(QMessageBox::Information)
            << "Dados salvos | Dados salvos neste computador.\n\nNão foi possível "
               "atualizar o servidor agora (O servidor não respondeu como esperado "
               "(código 500).)\nO sistema tenta de novo sozinho na próxima vez que for "
               "aberto."
            << 1;
        QTest::newRow("HTML page") << Resposta::texto(502, "<html><b>Bad Gateway</b></html>")
                                   << int(QMessageBox::Information) << "(código 502)" << 1;
        // A refusal settles the matter as a success does: the mark goes to 0 and nothing is sent
        // again, but the icon is a warning. The 500 and 502 rows keep the mark at 1 and show a
        // plain information box.
        QTest::newRow("refused")
            << ServidorApiTeste::erro(422, QStringLiteral("consultorio_inativo")) << int(QMessageBox::Warning)
            << "Dados salvos | Dados salvos neste computador, mas o servidor não aceitou a "
               "atualização:\n\nEste consultório está inativo no servidor.\n\nOs avisos aos "
               "pacientes continuam usando os dados antigos do servidor."
            << 0;
        // The body is valid JSON but no object, so there is no error name to read in it and the
        // text falls back to the status number.
        QTest::newRow("array body") << Resposta::texto(400, "[1,2]") << int(QMessageBox::Warning)
                                    << "O servidor recusou a atualização do cadastro (código 400)." << 0;
    }
    void resultadoDoEnvio()
    {
        QFETCH(Resposta, resposta);
        QFETCH(int, icone);
        QFETCH(QString, caixa);
        QFETCH(int, pendente);
        // The stored row has to exist before salvarCom builds its page: on an empty table the save
        // would not send, as primeiroSalvarNaoEnvia shows.
        QVERIFY(gravarCadastro());
        auto p = salvarCom(resposta);
        QVERIFY(Caixa::mostradas().isEmpty()); // nothing before the answer
        QList<Caixa::Registro> m;
        // The predicate gathers the boxes in m while it polls, so the ones that end the wait are
        // also the ones checked below.
        QVERIFY(QTest::qWaitFor(
            [&m] {
                m << Caixa::mostradas();
                return !m.isEmpty();
            },
            5000));
        QCOMPARE(m.size(), 1);
        QCOMPARE(int(m.first().icone), icone);
        const QString visto = m.first().titulo + QStringLiteral(" | ") + m.first().texto;
        QVERIFY2(visto.contains(caixa), qPrintable(visto));
        QCOMPARE(coluna("cadastro_servidor_pendente").toInt(), pendente);
        const auto puts = api->pedidosPara(ServidorApiTeste::kCadastro);
        // The list holds every request to this path, and the page's own read at build uses the
        // same path with GET. The PUT is therefore taken from the end.
        QCOMPARE(puts.last().metodo, QByteArray("PUT"));
        QCOMPARE(puts.last().json().value(QStringLiteral("email")).toString(),
            QStringLiteral("lucia@exemplo.com.br"));
        QCOMPARE(puts.last().cabecalho("authorization").contains("tok-cadastro"), true);
    }

    // A changed name format goes to the paired phones at once; saving the
    // same format again sends them nothing.
    void formatoNomeNoCelular()
    {
        QVERIFY(gravarCadastro());
        AgendaCelular::salvarCelular(QStringLiteral("cel-1"), QStringLiteral("Moto"), QByteArray(32, 'k'));
        api->quandoRetrato(Resposta::json(200, {}));
        api->quandoEnviarCadastro(Resposta::json(200, {}));
        // Both rounds choose entry 0 of the format. The first changes the stored format and must
        // reach the phone, the second stores what is already there and must not.
        for (int vez = 1; vez <= 2; ++vez) {
            auto p = std::make_unique<MeuCadastro>();
            botao(p.get(), QStringLiteral("Alterar"))->click();
            escolher(combo(p.get(), "formato_nome"), 0);
            botao(p.get(), QStringLiteral("Salvar"))->click();
            // Waits for this round's PUT before the page is destroyed at the end of the loop body;
            // vez is also the total expected so far.
            QTRY_COMPARE(quantos("PUT", ServidorApiTeste::kCadastro), vez);
        }
        // The first save's copy may come after the second save's PUT; a
        // second copy would come within the pause after it.
        QTRY_VERIFY_WITH_TIMEOUT(!api->retratos().isEmpty(), PrazosTeste::kLongoMs);
        QTest::qWait(200);
        QCOMPARE(api->retratos().size(), 1);
        QCOMPARE(api->retratos().first().caminho, QStringLiteral("/v1/celulares/cel-1/retrato"));
    }

    // No answer in time: the connection text; closing the page before an
    // answer shows nothing at all.
    void semResposta()
    {
        QVERIFY(gravarCadastro());
        // The silent server is given up after 300 ms, well within the 5000 ms the test waits for
        // the box.
        ApiHttp::definirTempoLimiteMs(300);
        {
            auto p = salvarCom(Resposta::nenhuma());
            QList<Caixa::Registro> m;
            QVERIFY(QTest::qWaitFor([&m] { return !(m << Caixa::mostradas()).isEmpty(); }, 5000));
            QCOMPARE(m.first().titulo, QStringLiteral("Dados salvos"));
            QVERIFY2(m.first().texto.contains(QStringLiteral("(Sem conexão com o servidor (")),
                qPrintable(m.first().texto));
            QCOMPARE(coluna("cadastro_servidor_pendente").toInt(), 1);
        }
        // With the 300 ms limit still in force, the answer below, held back 400 ms, would count as
        // no answer. The second half needs a good answer that merely comes too late for the page.
        ApiHttp::definirTempoLimiteMs(30000);
        {
            auto p = salvarCom(Resposta::json(200, {}, 400));
            // Waits for one request more than the server has seen so far, so the page is destroyed
            // with an exchange under way and not before anything was sent.
            QVERIFY(api->esperarPedidos(api->pedidos().size() + 1));
        }
        // The answer is held back 400 ms, so 700 ms leaves it time to arrive and to show a box if
        // the closed page still reacted.
        QTest::qWait(700);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // The profession read back at build: the whole form again in view mode,
    // only the profession row while typing.
    void profissaoDoServidor()
    {
        QVERIFY(gravarCadastro());
        const QJsonObject cadastro { { QStringLiteral("cadastro"),
            QJsonObject { { QStringLiteral("profissao"), QStringLiteral("outra") },
                { QStringLiteral("conselho"), QStringLiteral("CREF") },
                { QStringLiteral("registro"), QStringLiteral("012345-G/SP") } } } };
        // The 150 ms delay lets the page come up with the stored data first. It also gives the
        // second half time to press "Alterar" and type before the answer arrives.
        api->quandoBuscarCadastro(Resposta::json(200, cadastro, 150));
        {
            MeuCadastro p;
            QTRY_COMPARE(combo(&p, "profissao")->currentData().toString(), QStringLiteral("outra"));
            QCOMPARE(linha(&p, "conselho")->text(), QStringLiteral("CREF"));
            QCOMPARE(linha(&p, "registro")->text(), QStringLiteral("012345-G/SP"));
            QVERIFY(linha(&p, "nome")->isReadOnly());
        }
        // Puts a profession other than the server's into the row, so that "outra" on the second
        // page can only come from the new read.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "UPDATE meu_cadastro SET profissao = 'psicologia', conselho = NULL, crp = '06/1234'")));
        MeuCadastro p;
        botao(&p, QStringLiteral("Alterar"))->click();
        linha(&p, "nome")->setText(QStringLiteral("Digitando"));
        QTRY_COMPARE(combo(&p, "profissao")->currentData().toString(), QStringLiteral("outra"));
        QCOMPARE(linha(&p, "registro")->text(), QStringLiteral("012345-G/SP"));
        QCOMPARE(linha(&p, "nome")->text(), QStringLiteral("Digitando"));
        QVERIFY(!linha(&p, "nome")->isReadOnly());
        // isHidden() and not isVisible(): the page was never shown, and a child of a window that
        // is not shown is never visible. isHidden() tells only whether the field itself was
        // hidden.
        QVERIFY(!linha(&p, "conselho")->isHidden());
    }

    // The lookup fills street, district, city and state only; every other
    // reply changes nothing.
    void cepRespostas_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("preenche");
        QTest::newRow("found") << Resposta::json(200, endereco()) << true;
        // Here the status is 200 although nothing was found; only the key "erro" tells it from a
        // real address.
        QTest::newRow("unknown code") << Resposta::json(200, { { QStringLiteral("erro"), true } }) << false;
        QTest::newRow("HTML") << Resposta::texto(200, "<html>manutenção</html>") << false;
        QTest::newRow("array") << Resposta::texto(200, "[{\"uf\":\"SP\"}]") << false;
        // The body is a complete address, so this row fails if the lookup reads the body without
        // looking at the status.
        QTest::newRow("500") << Resposta::json(500, endereco()) << false;
    }
    void cepRespostas()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, preenche);
        cep->quando("GET", QStringLiteral("/ws/01310100/json/"), resposta);
        MeuCadastro p;
        // Number and complement are not part of the answer and must survive it. The old district
        // tells a field that was overwritten from one left alone.
        linha(&p, "numero")->setText(QStringLiteral("1000"));
        linha(&p, "complemento")->setText(QStringLiteral("sala 5"));
        linha(&p, "bairro")->setText(QStringLiteral("antigo"));
        QLineEdit* campo = linha(&p, "cep");
        campo->setText(QStringLiteral("0131010"));
        emit campo->editingFinished(); // seven digits: nothing asked
        campo->setText(QStringLiteral("01310100"));
        emit campo->editingFinished();
        QVERIFY(cep->esperarPedidos(1));
        QTest::qWait(100);
        // One request in all: had the seven digits been looked up as well, there would be two. The
        // pause before it also gives the answer time to reach the fields.
        QCOMPARE(cep->pedidos().size(), 1);
        QCOMPARE(linha(&p, "endereco")->text(), preenche ? QStringLiteral("Avenida Paulista") : QString());
        QCOMPARE(
            linha(&p, "bairro")->text(), preenche ? QStringLiteral("Bela Vista") : QStringLiteral("antigo"));
        QCOMPARE(linha(&p, "cidade")->text(), preenche ? QStringLiteral("São Paulo") : QString());
        QCOMPARE(linha(&p, "uf")->text(), preenche ? QStringLiteral("SP") : QString());
        QCOMPARE(linha(&p, "numero")->text(), QStringLiteral("1000"));
        QCOMPARE(linha(&p, "complemento")->text(), QStringLiteral("sala 5"));
    }

    // A slow answer after the page closed reaches nothing.
    void cepDepoisDeFechar()
    {
        cep->quando("GET", QStringLiteral("/ws/01310100/json/"), Resposta::json(200, endereco(), 300));
        {
            MeuCadastro p;
            // The code is entered with its hyphen, while the path prepared above holds the digits
            // only.
            linha(&p, "cep")->setText(QStringLiteral("01310-100"));
            emit linha(&p, "cep")->editingFinished();
            QVERIFY(cep->esperarPedidos(1));
        }
        QTest::qWait(500);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void testeDeEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("caixa");
        // In this row and the next the prepared 200 is never used: the page refuses the address
        // itself and the test expects no request at all.
        QTest::newRow("no at sign")
            << "lucia.exemplo.com" << Resposta::json(200, {})
            << "Teste de E-mail | Preencha o seu e-mail no campo \"E-mail\" do cadastro "
               "antes de testar.";
        QTest::newRow("blank") << "   " << Resposta::json(200, {}) << "Preencha o seu e-mail";
        QTest::newRow("sent")
            << "lucia@exemplo.com.br" << Resposta::json(200, { { QStringLiteral("ok"), true } })
            << "Teste de E-mail | E-mail de teste enviado pelo servidor!\nConfira a caixa de "
               "entrada de lucia@exemplo.com.br\n\n(se não aparecer em alguns minutos, olhe "
               "também a pasta de spam)";
        QTest::newRow("failed") << "lucia@exemplo.com.br" << Resposta::texto(502, "<html>Bad Gateway</html>")
                                << "Teste de E-mail | Falha ao enviar:\nErro no servidor (código 502).";
    }
    void testeDeEmail()
    {
        QFETCH(QString, email);
        QFETCH(Resposta, resposta);
        QFETCH(QString, caixa);
        QVERIFY(gravarCadastro());
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET telefone = '(11) 3333-4444'")));
        api->quando("POST", kEmail, resposta);
        MeuCadastro p;
        botao(&p, QStringLiteral("Alterar"))->click();
        // The address is typed but not saved. The stored row holds a valid one, so the two refused
        // rows show that the field counts and not the database.
        linha(&p, "email")->setText(email);
        QPushButton* testar = botao(&p, QStringLiteral("Testar Envio de E-mail"));
        testar->click();
        const bool enviado = email.contains(QLatin1Char('@'));
        if (enviado) {
            // Checked before the event loop runs again, so the answer cannot have come yet and the
            // button must still be in its sending state.
            QCOMPARE(testar->text(), QStringLiteral("Enviando..."));
            QVERIFY(!testar->isEnabled());
        }
        QList<Caixa::Registro> m;
        QVERIFY(QTest::qWaitFor([&m] { return !(m << Caixa::mostradas()).isEmpty(); }, 5000));
        const QString visto = m.first().titulo + QStringLiteral(" | ") + m.first().texto;
        QVERIFY2(visto.contains(caixa), qPrintable(visto));
        QVERIFY(testar->isEnabled());
        QCOMPARE(testar->text(), QStringLiteral("Testar Envio de E-mail"));
        const auto pedidos = api->pedidosPara(kEmail);
        QCOMPARE(pedidos.size(), enviado ? 1 : 0);
        if (enviado) {
            const QByteArray texto = pedidos.first().corpo;
            QVERIFY2(texto.contains("lucia@exemplo.com.br"), texto.constData());
            QVERIFY2(texto.contains("(11) 3333-4444"), texto.constData()); // the landline comes first
            QVERIFY2(texto.contains("Teste"), texto.constData());
        }
    }
};

ORVELA_TESTE_MAIN(TesteMeuCadastroRede)
#include "tst_meucadastro_rede.moc"
