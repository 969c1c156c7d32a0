// The community client against the loopback stand-in of the maker's server:
// what counts as success, the one failure text of every reply, the write
// blocks, and the date, size and council texts the forum shows.
#include "support/AmbienteTeste.h"
#include "support/ServidorForumTeste.h"

#include "app/Preferencias.h"
#include "community/ForumApi.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSettings>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
// QTest keeps the values of a data column in QVariant, so the reply type has to be known to the
// meta-type system before chamar_data can declare a column of it and chamar can fetch it.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// Shared by both tables below. A 429 gives this text whether its body is empty, is not JSON or
// carries a code from the plain table, and the code "muitas_requisicoes" gives it even with status
// 400.
const QString kMuitas
    = QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos e tente de novo.");
// The suspension text is built as this start, then ": " and the details when there are any, then
// "." and kSuspensoFim. With "até 10/03/2025" it reads "...pela moderação: até 10/03/2025. Você
// pode...". The space that opens kSuspensoFim is what separates the two sentences.
const QString kSuspensoInicio = QStringLiteral("Sua participação no grupo está suspensa pela moderação");
const QString kSuspensoFim = QStringLiteral(" Você pode continuar lendo. Dúvidas: moderacao@teste.example");

// Builds the error body of a reply. A null `detalhes` leaves the key out, while an empty but
// non-null one writes it as "", so that erro("suspenso") and erro("suspenso", "") are different
// bodies and both cases can be tested.
QJsonObject erro(const QString& codigo, const QString& detalhes = QString())
{
    QJsonObject o { { QStringLiteral("erro"), codigo } };
    if (!detalhes.isNull())
        o.insert(QStringLiteral("detalhes"), detalhes);
    return o;
}

// What the callback of one request delivered. `vezes` counts the calls, so a missing or a repeated
// callback shows. `status` starts at -1 because 0 is a real result, the one for no reply at all.
struct Recebido {
    int vezes = 0;
    int status = -1;
    QJsonObject corpo;
    QString mensagem;
    QString codigo;
};

} // namespace

// The tables of pure text functions need no network, while chamar and the tests after it go
// through a real loopback request. QTest runs init and cleanup around each data row, so no row
// sees the requests or the scripted replies of another.
class TesteForumApi : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;

    // Starts a request and returns at once with a record that the callback fills in later. The
    // callback holds its own reference to the record, so a reply that comes after the test has let
    // go of it still writes to live memory. A null `corpo` sends no body.
    std::shared_ptr<Recebido> chamar(
        const QByteArray& metodo, const QString& caminho, const QJsonObject* corpo = nullptr)
    {
        auto r = std::make_shared<Recebido>();
        ForumApi::chamar(nam, metodo, caminho, corpo,
            [r](int s, const QJsonObject& c, const QString& m, const QString& cod) {
                ++r->vezes;
                r->status = s;
                r->corpo = c;
                r->mensagem = m;
                r->codigo = cod;
            });
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // kSuspensoFim ends with this same address, so the two must change together. It is stored
        // once, before any test, because the expected suspension texts of textoDeErro and chamar
        // contain it.
        Preferencias::loja().setValue(
            QStringLiteral("forum/email_moderacao"), QStringLiteral("moderacao@teste.example"));
        // Fixes the local time zone so that the expected hours do not depend on the machine. tzset
        // makes the C library read the variable again. It has to happen before the first date is
        // converted.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
    }
    void init()
    {
        Sessao::detalhe::zerar();
        // A new server for each row starts with an empty list of requests, which idsNoCaminho
        // relies on when it expects exactly 0 or 1 of them. The token set below is the one
        // corpoEnviado looks for in the authorization header.
        servidor = new ServidorForumTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-forum"));
        nam = new QNetworkAccessManager;
    }
    void cleanup()
    {
        ServidorApiTeste::encerrar(servidor, nam);
    }

    // Every code row, and the order in which the rules are applied.
    void textoDeErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<QString>("erroRede");
        QTest::addColumn<QString>("texto");

        // Each pair is a server code and the text the user reads. All of these go out with status
        // 400, whose own text would be "Erro no servidor (código 400).", so a code missing from
        // the client's table fails its row by showing that text instead.
        const QList<QPair<const char*, QString>> linhas {
            { "consultorio_inativo", "Este consultório está inativo no servidor." },
            { "muitas_mensagens",
                "Você atingiu o limite de mensagens por hora. Aguarde um pouco para escrever de novo." },
            { "muitas_denuncias", "Você atingiu o limite de denúncias por hora. Tente de novo mais tarde." },
            { "versao_desatualizada",
                "As regras do grupo foram atualizadas. Leia a nova versão para continuar." },
            { "payload_invalido", "Algum campo está vazio ou grande demais. Confira e tente de novo." },
            { "assunto_nao_encontrado", "Este assunto não existe mais ou foi ocultado pela moderação." },
            { "mensagem_nao_encontrada", "Esta mensagem não existe mais ou foi ocultada." },
            { "nao_e_autor", "Só quem escreveu a mensagem pode fazer isso." },
            { "mensagem_oculta", "Esta mensagem já foi apagada ou ocultada." },
            { "prazo_edicao_encerrado", "O prazo de 15 minutos para editar esta mensagem já terminou." },
            { "denunciar_propria_mensagem", "Você não pode denunciar a sua própria mensagem." },
            { "nao_e_moderador", "Só moderadores podem fazer isso." },
            { "denuncia_ja_resolvida", "Esta denúncia já foi decidida por outro moderador." },
            { "conflito_de_interesse",
                "Esta denúncia é contra uma mensagem sua: outro moderador precisa decidir." },
            { "ja_oculta", "Já está oculto." },
            { "ja_oculto", "Já está oculto." },
            { "nao_esta_oculta", "Não está oculto." },
            { "nao_esta_oculto", "Não está oculto." },
            { "removida_pelo_autor",
                "O autor apagou esta mensagem: o texto não existe mais e não pode ser reexibido." },
            { "suspender_a_si_mesmo", "Você não pode suspender a si mesmo." },
            { "alvo_e_moderador", "Não é possível suspender outro moderador." },
            { "ja_suspenso", "Este profissional já está suspenso." },
            { "nao_esta_suspenso", "Este profissional não está suspenso." },
            { "id_sistema_nao_encontrado", "Profissional não encontrado." },
            { "grupo_nao_encontrado", "Este grupo não existe mais, ou você não faz mais parte dele." },
            { "somente_administrador", "Só os administradores do grupo podem fazer isso." },
            { "limite_de_grupos_criados",
                "Você já criou o máximo de 5 grupos. Encerre algum para criar outro." },
            { "limite_de_grupos",
                "Você já participa do máximo de 20 grupos. Saia de algum para entrar em outro." },
            { "convite_para_si_mesmo",
                "Este ID Sistema é o seu. Informe o ID do profissional que você quer convidar." },
            { "ja_e_membro", "Este profissional já faz parte do grupo." },
            { "grupo_cheio", "O grupo chegou ao limite (50 membros ou 20 convites pendentes)." },
            { "muitos_convites", "Muitos convites em pouco tempo. Aguarde um pouco e tente de novo." },
            { "convite_nao_encontrado", "O convite não foi encontrado (talvez tenha sido cancelado)." },
            { "convite_ja_respondido", "Este convite já foi respondido ou cancelado." },
            { "grupo_encerrado", "Este grupo foi encerrado." },
            { "membro_nao_encontrado", "Este profissional não é membro ativo do grupo." },
            { "use_sair", "Para sair do grupo, use o botão \"Sair do grupo\"." },
            { "nao_pode_remover_criador", "O criador do grupo não pode ser removido." },
            { "ja_e_administrador", "Este membro já é administrador." },
            { "anexo_grande_demais", "O arquivo passa de 10 MB." },
            { "tipo_nao_permitido", "Só são aceitos arquivos PDF e imagens JPG ou PNG." },
            { "pdf_com_conteudo_ativo",
                "Este PDF tem conteúdo ativo (programação, arquivo embutido ou mídia) e não é "
                "aceito.\n\nAbra o PDF "
                "e use Imprimir > Salvar como PDF para gerar uma cópia sem conteúdo ativo." },
            { "imagem_com_metadados",
                "A imagem tem informações escondidas e foi recusada. Tente anexar de novo." },
            { "sha256_divergente", "O arquivo chegou incompleto (a conexão pode ter caído). Tente de novo." },
            { "tamanho_divergente",
                "O arquivo chegou incompleto (a conexão pode ter caído). Tente de novo." },
            { "limite_diario_anexos", "O limite de anexos por dia foi atingido. Tente de novo amanhã." },
            { "muitos_pendentes",
                "Há anexos demais esperando para ser publicados. Publique ou retire alguns antes." },
            { "muitos_anexos", "Cada mensagem pode ter no máximo 5 anexos." },
            { "anexo_invalido",
                "Algum anexo expirou ou não está mais disponível. Retire-o e anexe de novo." },
            { "anexo_nao_encontrado", "Este anexo não está mais disponível." },
            { "anexo_ja_usado", "Este anexo já foi publicado numa mensagem." },
            { "limite_diario_downloads",
                "O limite de downloads por dia foi atingido. Tente de novo amanhã." },
            { "servidor_sem_espaco", "O servidor está temporariamente sem espaço. Tente mais tarde." },
            { "arquivo_ausente", "O arquivo não foi encontrado no servidor. Avise o suporte." },
            { "muitas_requisicoes", kMuitas },
        };
        // The code doubles as the name of the row, so a failure names the code at fault. A new
        // code of the client needs just one more pair in the list above.
        for (const auto& [codigo, texto] : linhas)
            QTest::newRow(codigo) << 400 << erro(QString::fromLatin1(codigo)) << QString() << texto;

        const QString crp
            = QStringLiteral("Para escrever no Grupo de Discussões, o seu registro (CRP) precisa ser "
                             "conferido pela equipe do Orvela. Fale com o suporte. Você continua "
                             "podendo ler.");
        QTest::newRow("rules not accepted") << 403 << erro("regras_nao_aceitas") << QString()
                                            << "É preciso aceitar as regras do grupo para participar.";
        // The details come after a colon and the full stop is added by the client: "até
        // 10/03/2025" is sent without one and the expected text has it.
        QTest::newRow("suspended with details") << 403 << erro("suspenso", "até 10/03/2025") << QString()
                                                << kSuspensoInicio + ": até 10/03/2025." + kSuspensoFim;
        QTest::newRow("suspended without details")
            << 403 << erro("suspenso") << QString() << kSuspensoInicio + "." + kSuspensoFim;
        // Empty details count as none. Otherwise the text would read "...pela moderação: ." with
        // nothing after the colon.
        QTest::newRow("suspended, empty details")
            << 403 << erro("suspenso", "") << QString() << kSuspensoInicio + "." + kSuspensoFim;
        // A number where text is expected is treated as if the key were missing. It is not turned
        // into "7" in the message.
        QTest::newRow("suspended, details not text")
            << 403 << QJsonObject { { "erro", "suspenso" }, { "detalhes", 7 } } << QString()
            << kSuspensoInicio + "." + kSuspensoFim;
        QTest::newRow("council not checked") << 403 << erro("crp_nao_verificado") << QString() << crp;
        // From here the rows fix the order of the rules. A code that blocks writing is looked at
        // before the status, so a suspended user who gets a 429 reads about the suspension and not
        // about waiting some minutes.
        QTest::newRow("write block wins over 429")
            << 429 << erro("suspenso") << QString() << kSuspensoInicio + "." + kSuspensoFim;
        // The code of an hourly limit also comes before the status, because its text says which
        // limit was reached. The next row shows that this does not hold for the rest of the table.
        QTest::newRow("hourly limit wins over 429")
            << 429 << erro("muitas_mensagens") << QString()
            << "Você atingiu o limite de mensagens por hora. Aguarde um pouco para escrever de novo.";
        // "grupo_encerrado" has a text of its own, seen above with status 400, but under a 429 the
        // general one wins. Looking up the whole table before testing the status would break this
        // row.
        QTest::newRow("429 beats a table row") << 429 << erro("grupo_encerrado") << QString() << kMuitas;
        QTest::newRow("429 without body") << 429 << QJsonObject() << QString() << kMuitas;
        QTest::newRow("code in no table")
            << 400 << erro("outra_coisa") << QString() << "Erro no servidor (código 400).";
        // Codes are compared exactly. "Suspenso" with a capital is an unknown code, so the text
        // falls back to the status, as it does for "outra_coisa".
        QTest::newRow("case matters")
            << 400 << erro("Suspenso") << QString() << "Erro no servidor (código 400).";
        QTest::newRow("code not text")
            << 409 << QJsonObject { { "erro", 5 } } << QString() << "Erro no servidor (código 409).";
        QTest::newRow("no body") << 503 << QJsonObject() << QString() << "Erro no servidor (código 503).";
        // Of the 401 replies, the one with "token_ausente" gets advice the user can act on. The
        // row after it shows that another code with the same status keeps the general text.
        QTest::newRow("no access yet") << 401 << erro("token_ausente") << QString()
                                       << "Este computador ainda não tem acesso ao servidor do Orvela da "
                                          "Dolvek: falta a conta dele no servidor. "
                                          "Salve o Meu Cadastro com a internet ligada e tente de novo.";
        QTest::newRow("another 401") << 401 << erro("token_invalido") << QString()
                                     << "Erro no servidor (código 401).";
        // Status 0 means that no reply came. It is decided before the body is looked at: even a
        // blocking code, which wins over 429, is ignored here, and the text of the network error
        // goes between the parentheses.
        QTest::newRow("no reply, whatever the body")
            << 0 << erro("suspenso") << "Connection refused"
            << "Sem conexão com o servidor do Orvela da Dolvek (Connection refused).";
    }
    void textoDeErro()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, corpo);
        QFETCH(QString, erroRede);
        QFETCH(QString, texto);
        QCOMPARE(ForumApi::textoDeErro(status, corpo, erroRede), texto);
    }

    // The three codes that stop a user from writing. The others are ordinary failures, and neither
    // the empty code nor one with a different capital may lock anyone out.
    void escritaBloqueada_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("bloqueada");
        QTest::newRow("rules") << "regras_nao_aceitas" << true;
        QTest::newRow("suspended") << "suspenso" << true;
        QTest::newRow("council") << "crp_nao_verificado" << true;
        QTest::newRow("capital") << "Suspenso" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other") << "grupo_cheio" << false;
    }
    void escritaBloqueada()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, bloqueada);
        QCOMPARE(ForumApi::escritaBloqueada(codigo), bloqueada);
        // Keeps the two functions in step: the block text is empty exactly when the code does not
        // block. A code added to one of them and forgotten in the other fails here.
        QCOMPARE(ForumApi::textoDeBloqueio(codigo, QString()).isEmpty(), !bloqueada);
    }

    // The unit changes at 1024 and at 1024 * 1024. Kilobytes are cut, not rounded: 1536 bytes are
    // 1.5 KB and read "1 KB", and 1048575, one byte short of a megabyte, reads "1023 KB".
    // Megabytes have one decimal after a comma: 2621440 / 1048576 = 2.5 gives "2,5 MB".
    void textoTamanho_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0") << qint64(0) << "0 bytes";
        QTest::newRow("1023") << qint64(1023) << "1023 bytes";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1536") << qint64(1536) << "1 KB";
        QTest::newRow("1048575") << qint64(1048575) << "1023 KB";
        QTest::newRow("1 MiB") << qint64(1048576) << "1,0 MB";
        QTest::newRow("2.5 MiB") << qint64(2621440) << "2,5 MB";
        QTest::newRow("10 MiB") << qint64(10485760) << "10,0 MB";
    }
    void textoTamanho()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, texto);
        QCOMPARE(ForumApi::textoTamanho(bytes), texto);
    }

    // The computer runs three hours behind UTC (set up above).
    void textoDataHora_data()
    {
        // The input is UTC. 17:30 less three hours is 14h30 on the same day, while 01:05 on 6
        // March is 22h05 on 5 March, so the date must be taken after the conversion. Text that is
        // empty or not in the ISO form gives an empty string, not an error.
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("texto");
        QTest::newRow("milliseconds") << "2025-03-05T17:30:00.000Z"
                                      << "05/03/2025 às 14h30";
        QTest::newRow("no milliseconds") << "2025-03-05T17:30:00Z"
                                         << "05/03/2025 às 14h30";
        QTest::newRow("day before in local time") << "2025-03-06T01:05:00.000Z"
                                                  << "05/03/2025 às 22h05";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("malformed") << "05/03/2025 17:30"
                                   << "";
    }
    void textoDataHora()
    {
        QFETCH(QString, iso);
        QFETCH(QString, texto);
        QCOMPARE(ForumApi::textoDataHora(iso), texto);
    }

    void rotuloConselho_data()
    {
        QTest::addColumn<QJsonObject>("autor");
        QTest::addColumn<QString>("rotulo");
        // A `registro` that is text decides the form, even when it is empty: the label is then the
        // council alone, with no space after it, and `crp` is not looked at.
        QTest::newRow("empty registration wins over crp")
            << QJsonObject { { "conselho", "CRM" }, { "registro", "" }, { "crp", "06/1" } } << "CRM";
        QTest::newRow("only crp") << QJsonObject { { "crp", "06/000000" } } << "CRP 06/000000";
        // A `registro` that is a number does not count as present, so the label falls back to
        // "CRP" and the `crp` value. With neither key, as in the last row, "CRP" stands alone.
        QTest::newRow("registration not text")
            << QJsonObject { { "registro", 12 }, { "crp", "06/2" } } << "CRP 06/2";
        QTest::newRow("council and registration")
            << QJsonObject { { "conselho", "CREFITO" }, { "registro", "3/99" } } << "CREFITO 3/99";
        QTest::newRow("nothing") << QJsonObject() << "CRP";
    }
    void rotuloConselho()
    {
        QFETCH(QJsonObject, autor);
        QFETCH(QString, rotulo);
        QCOMPARE(ForumApi::rotuloConselho(autor), rotulo);
    }

    void tipoDeAnexo_data()
    {
        // What counts is the text after the last dot, in any case. "a.b.png" passes,
        // "exame.pdf.exe" is an exe, "exame.pdf." has nothing after its last dot, and "pdf" has no
        // dot at all.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("pdf") << "laudo.pdf" << true;
        QTest::newRow("upper case") << "RELATORIO.PDF" << true;
        QTest::newRow("jpeg") << "foto.JpEg" << true;
        QTest::newRow("png") << "a.b.png" << true;
        QTest::newRow("gif") << "exame.gif" << false;
        QTest::newRow("no extension") << "pdf" << false;
        QTest::newRow("trailing dot") << "exame.pdf." << false;
        QTest::newRow("double extension") << "exame.pdf.exe" << false;
    }
    void tipoDeAnexo()
    {
        QFETCH(QString, nome);
        QFETCH(bool, aceito);
        QCOMPARE(ForumApi::tipoDeAnexoAceito(nome), aceito);
    }

    // What the caller gets for each reply, once, after the envelope.
    void chamar_data()
    {
        // The last three columns are what the callback must receive. A success has an empty
        // message and an empty code. A failure always has a message, but its code stays empty
        // unless the body is a JSON object that holds one.
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("200") << Resposta::json(200, { { "ok", true } }) << 200 << QString() << QString();
        QTest::newRow("204 without body") << Resposta::texto(204, {}) << 204 << QString() << QString();
        // The status alone decides success. The code in the body of a 2xx is not passed on, so
        // callers may test the message or the code without looking at the status first. The row
        // after it puts the upper limit at 300.
        QTest::newRow("2xx with an error code is still success")
            << Resposta::json(201, erro("grupo_cheio")) << 201 << QString() << QString();
        QTest::newRow("300 is a failure")
            << Resposta::texto(300, "x") << 300 << "Erro no servidor (código 300)." << QString();
        QTest::newRow("404 with code") << Resposta::json(404, erro("grupo_nao_encontrado")) << 404
                                       << "Este grupo não existe mais, ou você não faz mais parte dele."
                                       << "grupo_nao_encontrado";
        // The details go into the message as they came, tags included. Nothing is escaped here, so
        // whoever shows the message has to draw it as plain text.
        QTest::newRow("403 suspended")
            << Resposta::json(403, erro("suspenso", "<b>até</b> amanhã")) << 403
            << kSuspensoInicio + ": <b>até</b> amanhã." + kSuspensoFim << "suspenso";
        QTest::newRow("not JSON") << Resposta::texto(500, "<html>erro</html>") << 500
                                  << "Erro no servidor (código 500)." << QString();
        // Valid JSON that is not an object is handled like no body: the text comes from the status
        // and the code is empty.
        QTest::newRow("array body") << Resposta::texto(409, "[1,2]") << 409
                                    << "Erro no servidor (código 409)." << QString();
        QTest::newRow("429 not JSON") << Resposta::texto(429, "devagar") << 429 << kMuitas << QString();
        // An unknown code of 100,000 characters reaches the caller whole but stays out of the
        // message, which keeps its normal length.
        QTest::newRow("huge code") << Resposta::json(400, erro(QString(100000, QLatin1Char('x')))) << 400
                                   << "Erro no servidor (código 400)." << QString(100000, QLatin1Char('x'));
    }
    void chamar()
    {
        QFETCH(Resposta, resposta);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        QFETCH(QString, codigo);
        servidor->quando("GET", "/v1/forum/x", resposta);
        auto r = chamar("GET", QStringLiteral("/v1/forum/x"));
        QCOMPARE(r->vezes, 0); // never before chamar returns
        QTRY_COMPARE(r->vezes, 1);
        // The first callback has already come. The extra 50 ms leave room for a second one, for
        // example one from a success path and one from an error path of the same reply, which the
        // count below would show.
        QTest::qWait(50);
        QCOMPARE(r->vezes, 1);
        QCOMPARE(r->status, status);
        QCOMPARE(r->mensagem, mensagem);
        QCOMPARE(r->codigo, codigo);
    }

    void semRespostaDentroDoPrazo()
    {
        // The scripted server takes the request and never answers, so the client's own time limit
        // has to end it. 300 ms keep the test short.
        ApiHttp::definirTempoLimiteMs(300);
        servidor->quando("GET", "/v1/forum/x", Resposta::nenhuma());
        auto r = chamar("GET", QStringLiteral("/v1/forum/x"));
        QTRY_COMPARE(r->vezes, 1);
        QCOMPARE(r->status, 0);
        // Just the start is compared, because the text between the parentheses comes from the
        // network layer and is not fixed by this code.
        QVERIFY(r->mensagem.startsWith(QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek (")));
    }

    void corpoEnviado()
    {
        servidor->quando("PATCH", "/v1/forum/grupos/g1", Resposta::json(200, {}));
        // The null is there on purpose: "descricao" has to be sent as null and not dropped. The
        // object is a local that outlives the request, since the test waits for the reply before
        // it ends.
        const QJsonObject corpo { { "nome", "Grupo" }, { "descricao", QJsonValue::Null } };
        auto r = chamar("PATCH", QStringLiteral("/v1/forum/grupos/g1"), &corpo);
        QTRY_COMPARE(r->vezes, 1);
        const auto p = servidor->pedidosPara(QStringLiteral("/v1/forum/grupos/g1"));
        QCOMPARE(p.size(), 1);
        QCOMPARE(p[0].metodo, QByteArray("PATCH"));
        // QJsonObject keeps its keys sorted, which is why "descricao" comes before "nome" although
        // it was added second. The exact bytes also show that the compact form is sent.
        QCOMPARE(p[0].corpo, QByteArray(R"({"descricao":null,"nome":"Grupo"})"));
        QCOMPARE(p[0].cabecalho("authorization"), QByteArray("Bearer tok-forum"));
    }

    void semRetornoNadaAcontece()
    {
        servidor->quando("DELETE", "/v1/forum/anexos/a1", Resposta::json(500, {}));
        // An empty callback with a failure reply: the client must check for it before calling,
        // since calling an empty std::function throws. The request still has to reach the server.
        ForumApi::chamar(nam, "DELETE", QStringLiteral("/v1/forum/anexos/a1"), nullptr, {});
        QVERIFY(servidor->esperarPedidos(1));
    }

    // Ids go out as one path segment; ordinary ids unchanged; refused ids send nothing.
    void idsNoCaminho_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caminho");
        QTest::newRow("ordinary") << "g_01-x"
                                  << "/v1/forum/grupos/g_01-x/sair";
        // The slashes, the question mark and the hash are encoded, so the id cannot leave its
        // place in the path or start a query. The dots are left alone, as they do no harm inside a
        // longer segment.
        QTest::newRow("path characters") << "../../sessao?x#y"
                                         << "/v1/forum/grupos/..%2F..%2Fsessao%3Fx%23y/sair";
        // A segment that is just ".." would be read as the parent folder and an empty one would
        // give "//sair". An empty expected path marks the ids that must be refused.
        QTest::newRow("dot dot") << ".." << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void idsNoCaminho()
    {
        QFETCH(QString, id);
        QFETCH(QString, caminho);
        // One answer for any POST, so that an id which led to another path would still be recorded
        // and then compared, and would not be lost as a request without a script.
        servidor->quandoTratar(
            "POST", "*", [](const ServidorHttpTeste::Pedido&) { return Resposta::json(200, {}); });
        // A refused id takes the same way back as a reply: the callback still comes once, now with
        // the text for an invalid id. Callers need no separate check before the request.
        auto r = chamar("POST", ForumApi::caminhoComId("/v1/forum/grupos/", id, "/sair"));
        QTRY_COMPARE(r->vezes, 1);
        if (caminho.isEmpty()) {
            QCOMPARE(servidor->pedidos().size(), 0);
            QCOMPARE(r->mensagem, ForumApi::textoIdInvalido());
        } else {
            QCOMPARE(servidor->pedidos().size(), 1);
            QCOMPARE(servidor->pedidos()[0].caminho, caminho);
            QCOMPARE(servidor->pedidos()[0].consulta, QString());
        }
    }
};

// The test class is declared in this .cpp and has Q_OBJECT, so the file moc generates for it is
// included right after. Without that its slots and meta-object would be missing when linking.
ORVELA_TESTE_MAIN(TesteForumApi)
#include "tst_forumapi.moc"
