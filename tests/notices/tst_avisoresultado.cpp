/*
 * Checks how a server reply, given as a status, a JSON object and a network error text, becomes a
 * message for the user and a ResultadoAviso. The message tables come first and fix which of
 * status, error code and server text wins when they disagree. The result tests then feed a full
 * reply and several malformed ones to lerResultadoAviso, and the last tests turn its reasons for a
 * dropped Pix button or cancellation rule into notes. Nothing here uses a network: the replies are
 * literals parsed by one helper.
 */
#include "support/AmbienteTeste.h"

#include "notices/AvisoResultado.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

using namespace ApiAvisos;

namespace {

// Text that is not JSON, or JSON that is not an object, yields an empty object. Rows with an HTML
// page or an array therefore reach the tested functions as a reply without members.
QJsonObject objeto(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Ends in a full stop, which the rows with field labels take off with chopped(1) before they add
// their own ". Confira:".
const QString kIncompletos = QStringLiteral("Dados do aviso incompletos ou inválidos.");
const QString kLimiteHora
    = QStringLiteral("Limite de avisos por hora atingido. Os restantes serão tentados na próxima abertura.");
const QString kMeta = QStringLiteral("A Meta recusou a mensagem.");
// Starts with the full stop that closes the sentence before it, so that a reason can be put in
// between: "código PIX", then ": reason", then this text.
const QString kConfiraPix = QStringLiteral(".\nConfira a chave PIX e a Cidade no Meu Cadastro.");

} // namespace

// The expected texts are complete sentences in Portuguese, so any change of wording in the code
// under test has to be repeated here.
class TesteAvisoResultado : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mensagem_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");

        // Status 0 means that no reply arrived. The network error text is then shown in brackets.
        QTest::newRow("no reply") << 0 << QByteArray("{}")
                                  << "Sem conexão com o servidor do Orvela da Dolvek (Connection refused).";
        // A code in the body must not be used when the status is 0.
        QTest::newRow("no reply wins over a code")
            << 0 << QByteArray(R"({"erro":"chave_em_processamento"})")
            << "Sem conexão com o servidor do Orvela da Dolvek (Connection refused).";
        // The details "x" are missing from the expected text: this code has a closed sentence to
        // which nothing is added.
        QTest::newRow("key in processing")
            << 409 << QByteArray(R"({"erro":"chave_em_processamento","detalhes":"x"})")
            << "O servidor ainda está terminando o envio anterior deste mesmo aviso. Ele será conferido de "
               "novo em alguns minutos.";
        QTest::newRow("key conflict")
            << 422 << QByteArray(R"({"erro":"chave_envio_conflito"})")
            << "Este aviso não foi enviado para não repetir um envio anterior com dados diferentes. Confira "
               "com o paciente se ele recebeu e, se precisar, mande de novo pela Agenda do Dia.";
        // For this code the server's own words replace the standard sentence. They are trimmed,
        // but the <b> stays as it is: the function returns plain text and does not escape it, so
        // whoever shows it must treat it as such.
        QTest::newRow("Meta's own words, trimmed")
            << 502 << QByteArray(R"({"erro":"meta_recusou","mensagem":"  Número sem WhatsApp <b>.  "})")
            << "Número sem WhatsApp <b>.";
        QTest::newRow("Meta refused, blank words")
            << 502 << QByteArray(R"({"erro":"meta_recusou","mensagem":"   "})") << kMeta;
        // Blank words count as none, so the standard sentence returns, and only then are the
        // details added in a paragraph of their own.
        QTest::newRow("Meta refused, blank words and details")
            << 502 << QByteArray(R"({"erro":"meta_recusou","mensagem":" ","detalhes":"131026"})")
            << kMeta + "\n\nDetalhe: 131026";
        QTest::newRow("mail server's own words")
            << 502 << QByteArray(R"({"erro":"smtp_recusou","mensagem":"Caixa cheia"})") << "Caixa cheia";
        QTest::newRow("mail server refused")
            << 502 << QByteArray(R"({"erro":"smtp_recusou"})") << "O servidor de e-mail recusou a mensagem.";
        QTest::newRow("WhatsApp down, own words")
            << 503 << QByteArray(R"({"erro":"whatsapp_indisponivel","mensagem":"Manutenção"})")
            << "Manutenção";
        // Unlike the refusal by Meta, this standard sentence takes no details after it.
        QTest::newRow("WhatsApp down, details not appended")
            << 503 << QByteArray(R"({"erro":"whatsapp_indisponivel","detalhes":"x"})")
            << "O WhatsApp do Orvela está fora do ar no momento. O aviso ficou na lista \"Avisos não "
               "enviados\", para reenviar quando voltar.";
        // Only some codes quote the server. For this one the mensagem member is ignored, even
        // though it is filled.
        QTest::newRow("message of a code that does not quote the server")
            << 500 << QByteArray(R"({"erro":"consultorio_inativo","mensagem":"ignorada"})")
            << "Este consultório está inativo no servidor.";
        // 401 is decided before the code: muitos_avisos alone would give the hourly limit.
        QTest::newRow("401")
            << 401 << QByteArray(R"({"erro":"muitos_avisos"})")
            << "O servidor do Orvela da Dolvek não aceitou o acesso deste computador (token ausente ou "
               "inválido). Os avisos só voltam a sair quando o acesso for refeito.";
        // With this motivo the details, when they are text, replace the whole sentence and are
        // trimmed. They are not added as a "Detalhe".
        QTest::newRow("new practice limit, details")
            << 429
            << QByteArray(
                   R"({"erro":"muitos_avisos","motivo":"consultorio_novo","detalhes":"  Até 20 por dia. "})")
            << "Até 20 por dia.";
        // Here the details are an object, which cannot be shown as text, so the fixed sentence is
        // used.
        QTest::newRow("new practice limit")
            << 429
            << QByteArray(R"({"erro":"muitos_avisos","motivo":"consultorio_novo","detalhes":{"max":20}})")
            << "Limite de avisos do consultório novo atingido. Para liberar, fale com o suporte do Orvela.";
        // The code is enough for the hourly limit without a 429, and the next row shows that a 429
        // is enough with a code that has its own sentence elsewhere.
        QTest::newRow("hourly limit by code")
            << 403 << QByteArray(R"({"erro":"muitos_avisos"})") << kLimiteHora;
        QTest::newRow("hourly limit by status, any code")
            << 429 << QByteArray(R"({"erro":"smtp_recusou"})") << kLimiteHora;
        // This code is looked up before the 429 rule, so it keeps its own sentence. Moving the
        // status check up would turn it into the hourly limit.
        QTest::newRow("code before the status 429")
            << 429 << QByteArray(R"({"erro":"muitas_simulacoes"})")
            << "Muitas pré-visualizações em pouco tempo. Aguarde alguns minutos e tente de novo.";
        QTest::newRow("hourly limit with details")
            << 429 << QByteArray(R"({"detalhes":"60/h"})") << kLimiteHora + "\n\nDetalhe: 60/h";

        // The fields sit inside an object, so the search has to look into nested details.
        // horario_iso and horario share one label, which must appear once.
        QTest::newRow("incomplete, labels in table order, each once")
            << 422
            << QByteArray(
                   R"({"erro":"payload_invalido","detalhes":{"campos":["horario_iso","destino","horario"]}})")
            << kIncompletos.chopped(1) + ". Confira: horário, número de destino (celular do paciente).";
        QTest::newRow("incomplete, whole words only")
            << 422 << QByteArray(R"({"erro":"dado_faltando","detalhes":"data_iso valor_centavos"})")
            << kIncompletos.chopped(1) + ". Confira: data da consulta, valor.";
        // "metadata" contains "data" and "valores" contains "valor", so a plain substring search
        // would name two fields here that the server never mentioned.
        QTest::newRow("incomplete, inside another word")
            << 422 << QByteArray(R"({"erro":"dado_faltando","detalhes":"metadata valores"})") << kIncompletos;
        // An array is not searched, although it holds a known field name; details count when they
        // are text or an object.
        QTest::newRow("incomplete, details an array")
            << 422 << QByteArray(R"({"erro":"payload_invalido","detalhes":["destino"]})") << kIncompletos;
        QTest::newRow("incomplete, no details")
            << 400 << QByteArray(R"({"erro":"payload_invalido"})") << kIncompletos;
        // The reply names the fields in exactly the reverse of the expected order: pix_copia_cola
        // comes first and its label last. The labels thus follow a fixed order, not the order of
        // the reply.
        QTest::newRow("incomplete, every label")
            << 422
            << QByteArray(
                   R"({"erro":"dado_faltando","detalhes":"pix_copia_cola telefone whatsapp referencia paciente )"
                   R"(competencia vencimento_iso"})")
            << kIncompletos.chopped(1)
                + ". Confira: data do vencimento, mês das consultas, nome do paciente, referência da "
                  "consulta, WhatsApp do profissional, telefone, código PIX.";

        // Several codes share status 409, so from here on the code has to pick the sentence. This
        // one also takes the details at its end.
        QTest::newRow("WhatsApp not registered")
            << 409 << QByteArray(R"({"erro":"whatsapp_nao_cadastrado","detalhes":"celular"})")
            << "O celular (WhatsApp) do profissional não está cadastrado no servidor. Abra o Meu Cadastro, "
               "confira o campo \"Celular\" e clique em Salvar.\n\nDetalhe: celular";
        QTest::newRow("confirmation not configured")
            << 409 << QByteArray(R"({"erro":"confirmacao_nao_configurada"})")
            << "O modelo de lembrete com confirmação ainda está aguardando aprovação na Meta.";
        QTest::newRow("kind unavailable")
            << 409 << QByteArray(R"({"erro":"tipo_indisponivel"})")
            << "Este modelo de aviso ainda está aguardando a aprovação da Meta. Pelo e-mail ele já sai.";
        QTest::newRow("WhatsApp not configured")
            << 503 << QByteArray(R"({"erro":"whatsapp_nao_configurado"})")
            << "O WhatsApp ainda não está configurado no servidor.";
        QTest::newRow("e-mail not configured")
            << 503 << QByteArray(R"({"erro":"email_nao_configurado"})")
            << "O envio de e-mail está temporariamente indisponível no servidor.";
        QTest::newRow("charge not found")
            << 404 << QByteArray(R"({"erro":"recebimento_cobranca_nao_encontrada"})")
            << "A cobrança do PIX não foi encontrada no servidor.";
        QTest::newRow("charge not active")
            << 409 << QByteArray(R"({"erro":"recebimento_cobranca_nao_ativa"})")
            << "A cobrança do PIX não está mais ativa (já paga, cancelada ou com o link vencido).";
        QTest::newRow("amount differs") << 422 << QByteArray(R"({"erro":"valor_diferente"})")
                                        << "O valor do aviso é diferente do valor da cobrança do PIX.";
        // Without a motivo the sentence closes directly, with no colon left hanging. The next row
        // has one, and its phrase goes in after a colon.
        QTest::newRow("Pix refused without reason") << 422 << QByteArray(R"({"erro":"pix_invalido"})")
                                                    << "O servidor recusou o código PIX" + kConfiraPix;
        QTest::newRow("Pix refused, crc")
            << 422 << QByteArray(R"({"erro":"pix_invalido","motivo":"crc"})")
            << "O servidor recusou o código PIX: o código de verificação do PIX não confere" + kConfiraPix;
        // Codes are matched with their exact letter case. A near miss is treated as unknown and
        // falls to the general sentence with the status number.
        QTest::newRow("code compared with its case")
            << 409 << QByteArray(R"({"erro":"Meta_Recusou"})") << "Erro no servidor (código 409).";
        // A status of 200 alone is no success; this function words it like any other unknown
        // failure.
        QTest::newRow("200 with ok false")
            << 200 << QByteArray(R"({"ok":false})") << "Erro no servidor (código 200).";
        QTest::newRow("413") << 413 << QByteArray("{}") << "Erro no servidor (código 413).";
        QTest::newRow("5xx with details") << 503 << QByteArray(R"({"detalhes":"<i>fila</i>"})")
                                          << "Erro no servidor (código 503).\n\nDetalhe: <i>fila</i>";
        // Members of an unexpected type count as absent: the number is not read as a code, the
        // array is not quoted and the object is not added as a detail.
        QTest::newRow("members of the wrong type")
            << 500 << QByteArray(R"({"erro":42,"mensagem":[1],"detalhes":{"a":1},"motivo":true})")
            << "Erro no servidor (código 500).";
    }
    void mensagem()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        // The network text is passed for every row, so a message that mixed it in for a status
        // other than 0 would fail.
        QCOMPARE(mensagemDeErro(status, objeto(corpo), QStringLiteral("Connection refused")), esperado);
    }

    void mensagemNotaFiscal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");
        // The status decides here: the code in the body would otherwise give the sentence about
        // incomplete data.
        QTest::newRow("413") << 413 << QByteArray(R"({"erro":"payload_invalido"})")
                             << "O PDF da nota ficou grande demais para enviar por e-mail.";
        // Three things must come together: status 400, the code payload_invalido and the whole
        // word anexo in the details, here inside an object.
        QTest::newRow("400 about the attachment")
            << 400 << QByteArray(R"({"erro":"payload_invalido","detalhes":{"campo":"anexo"}})")
            << "O servidor recusou o PDF da nota (grande demais ou não é um PDF válido).";
        QTest::newRow("400 about the kind")
            << 400 << QByteArray(R"({"erro":"payload_invalido","detalhes":"tipo desconhecido"})")
            << "O servidor do Orvela da Dolvek não aceitou o e-mail de nota fiscal (falta atualizar o "
               "servidor).";
        // "anexos" is another word, so the general sentence for this code is used.
        QTest::newRow("400, word inside another")
            << 400 << QByteArray(R"({"erro":"payload_invalido","detalhes":"anexos"})") << kIncompletos;
        // The same code and word as above, but with 422. The special sentences are tied to 400, so
        // this falls back to the ordinary one.
        QTest::newRow("422 about the attachment")
            << 422 << QByteArray(R"({"erro":"payload_invalido","detalhes":"anexo"})") << kIncompletos;
        // An empty body parses to an empty object, and cases that are not special to invoices get
        // the same text as mensagemDeErro.
        QTest::newRow("no reply") << 0 << QByteArray()
                                  << "Sem conexão com o servidor do Orvela da Dolvek (Connection refused).";
    }
    void mensagemNotaFiscal()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        QCOMPARE(
            mensagemDeErroNotaFiscal(status, objeto(corpo), QStringLiteral("Connection refused")), esperado);
    }

    void resultadoCompleto()
    {
        const QJsonObject corpo = objeto(
            R"({"ok":true,"simulado":true,"aviso_id":981,"mensagem_id":"wamid.1","confirmacao_id":55,)"
            R"("tentar_de_novo":"horas","erro":"","parametros":{"template":"lembrete_v2",)"
            R"("valores":["Ana",3,"14:00"],"campos":{"paciente":"Ana"}},"pix_ignorado":"crc",)"
            R"("cancelamento_ignorado":"template_desligado","lembrete_confirmado":true,)"
            R"("pix":{"link":"pix.example/1","expira_em":"2025-03-03T14:00:00.250Z"}})");
        const ResultadoAviso r = lerResultadoAviso(200, corpo, QString());
        QVERIFY(r.ok);
        QVERIFY(r.simulado);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.mensagem, QString());
        // The server sends this id as a number, and it is kept as text, so the type of the id may
        // differ from reply to reply.
        QCOMPARE(r.avisoId, QStringLiteral("981"));
        QCOMPARE(r.mensagemId, QStringLiteral("wamid.1"));
        QCOMPARE(r.confirmacaoId, QStringLiteral("55"));
        // The retry hint is copied as it came, even from a reply with ok set.
        QCOMPARE(r.tentarDeNovo, QStringLiteral("horas"));
        QCOMPARE(r.modelo, QStringLiteral("lembrete_v2"));
        // The number 3 is not text and becomes an empty entry. Dropping it would move "14:00" one
        // place forward, away from its position in the template.
        QCOMPARE(r.valores, QStringList({ "Ana", "", "14:00" }));
        QCOMPARE(r.campos, objeto(R"({"paciente":"Ana"})"));
        // One member of the reply feeds two fields: the presence of a reason sets the flag, and
        // the text is kept for the note.
        QVERIFY(r.pixIgnorado);
        QCOMPARE(r.motivoPixIgnorado, QStringLiteral("crc"));
        QCOMPARE(r.cancelamentoIgnorado, QStringLiteral("template_desligado"));
        QVERIFY(r.lembreteConfirmado);
        QCOMPARE(r.pixLink, QStringLiteral("pix.example/1"));
        // The milliseconds and the Z for UTC must both survive; read as local time, the moment
        // would shift by the offset of the machine.
        QCOMPARE(r.pixExpiraEm, QDateTime(QDate(2025, 3, 3), QTime(14, 0, 0, 250), Qt::UTC));
    }

    // Replies of every shape: nothing crashes and the members stay empty.
    void resultadoDeFormasErradas_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("avisoId");
        QTest::addColumn<QString>("tentarDeNovo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("empty object") << 500 << QByteArray("{}") << ""
                                      << ""
                                      << "Erro no servidor (código 500).";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>Bad gateway</html>") << ""
                                  << ""
                                  << "Erro no servidor (código 502).";
        // ok is true inside the array, but the reply itself is not an object, so it counts as a
        // failure despite the 200.
        QTest::newRow("array") << 200 << QByteArray(R"([{"ok":true}])") << ""
                               << ""
                               << "Erro no servidor (código 200).";
        // Nothing is converted: the text "true" is not true, the number 1 sets no flag, and the
        // number 5 gives no retry hint.
        QTest::newRow("wrong types")
            << 200
            << QByteArray(R"({"ok":"true","aviso_id":true,"parametros":[1],"pix":"link","pix_ignorado":1,)"
                          R"("cancelamento_ignorado":{},"tentar_de_novo":5,"lembrete_confirmado":"sim"})")
            << ""
            << ""
            << "Erro no servidor (código 200).";
        QTest::newRow("id as text") << 409 << QByteArray(R"({"aviso_id":"A-77","tentar_de_novo":"minutos"})")
                                    << "A-77"
                                    << "minutos"
                                    << "Erro no servidor (código 409).";
        // The id does not fit in 32 bits, and a short floating point format would write it with an
        // exponent. All its digits must come through.
        QTest::newRow("large id number") << 500 << QByteArray(R"({"aviso_id":12345678901})") << "12345678901"
                                         << ""
                                         << "Erro no servidor (código 500).";
        // Without a reply the hint is "minutos", whatever the body says: "horas" is overridden.
        QTest::newRow("no reply: minutes") << 0 << QByteArray(R"({"tentar_de_novo":"horas"})") << ""
                                           << "minutos"
                                           << "Sem conexão com o servidor do Orvela da Dolvek (cancelado).";
        // The motivo alone turns "minutos" into "nao". The message is still the hourly limit,
        // because the sentence for a new practice also needs the code muitos_avisos.
        QTest::newRow("new practice: never again")
            << 429 << QByteArray(R"({"tentar_de_novo":"minutos","motivo":"consultorio_novo"})") << ""
            << "nao" << kLimiteHora;
    }
    void resultadoDeFormasErradas()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, avisoId);
        QFETCH(QString, tentarDeNovo);
        QFETCH(QString, mensagem);
        const ResultadoAviso r = lerResultadoAviso(status, objeto(corpo), QStringLiteral("cancelado"));
        QVERIFY(!r.ok);
        QVERIFY(!r.simulado && !r.pixIgnorado && !r.lembreteConfirmado);
        QCOMPARE(r.status, status);
        QCOMPARE(r.avisoId, avisoId);
        QCOMPARE(r.tentarDeNovo, tentarDeNovo);
        QCOMPARE(r.mensagem, mensagem);
        // The rows above carry no erro member, which is why erro can be expected empty. A new row
        // with a code would need a column for it.
        QVERIFY(
            r.erro.isEmpty() && r.mensagemId.isEmpty() && r.confirmacaoId.isEmpty() && r.modelo.isEmpty());
        QVERIFY(r.valores.isEmpty() && r.campos.isEmpty() && r.pixLink.isEmpty());
        QVERIFY(r.motivoPixIgnorado.isEmpty() && r.cancelamentoIgnorado.isEmpty());
        QVERIFY(!r.pixExpiraEm.isValid());
    }

    void notas_data()
    {
        QTest::addColumn<QString>("pixIgnorado");
        QTest::addColumn<QString>("cancelamentoIgnorado");
        QTest::addColumn<QString>("notaPix");
        QTest::addColumn<QString>("notaCancelamento");
        QTest::newRow("both went") << ""
                                   << ""
                                   << ""
                                   << "";
        // For the same reason the two notes differ: the one about Pix stays silent, while the one
        // about the rule explains which model was used.
        QTest::newRow("Pix model off, rule model off")
            << "template_desligado"
            << "template_desligado"
            << ""
            << "A regra de cancelamento não foi junto no WhatsApp: o modelo novo ainda aguarda a aprovação "
               "da Meta. O pedido de confirmação saiu pelo modelo de sempre.";
        // sem_valor is translated into a phrase, while sem_horas has none and is shown as the bare
        // code in brackets.
        QTest::newRow("known reasons") << "sem_valor"
                                       << "sem_horas"
                                       << "A cobrança saiu SEM o botão do PIX: o código PIX não tem valor."
                                       << "A regra de cancelamento não foi junto no WhatsApp (sem_horas).";
        // A reason without a phrase is shown as received, so a code new to the program still tells
        // the user something.
        QTest::newRow("unknown Pix reason") << "abc"
                                            << ""
                                            << "A cobrança saiu SEM o botão do PIX: abc."
                                            << "";
    }
    void notas()
    {
        QFETCH(QString, pixIgnorado);
        QFETCH(QString, cancelamentoIgnorado);
        QFETCH(QString, notaPix);
        QFETCH(QString, notaCancelamento);
        QJsonObject corpo { { "ok", true } };
        // An empty cell means that the key is left out of the reply, as opposed to being sent with
        // empty text.
        if (!pixIgnorado.isEmpty())
            corpo.insert("pix_ignorado", pixIgnorado);
        if (!cancelamentoIgnorado.isEmpty())
            corpo.insert("cancelamento_ignorado", cancelamentoIgnorado);
        const ResultadoAviso r = lerResultadoAviso(200, corpo, QString());
        QCOMPARE(avisoPixIgnorado(r), notaPix);
        QCOMPARE(avisoCancelamentoIgnorado(r), notaCancelamento);
    }

    void motivosPix_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("frase");
        // This code has a phrase of its own here, although avisoPixIgnorado gives no note for it.
        QTest::newRow("template_desligado") << "template_desligado"
                                            << "o modelo com o botão do PIX ainda não foi ligado";
        QTest::newRow("tamanho") << "tamanho"
                                 << "o código PIX tem um tamanho fora do padrão";
        QTest::newRow("formato") << "formato"
                                 << "o código PIX está fora do formato do Banco Central";
        QTest::newRow("sem_chave_pix") << "sem_chave_pix"
                                       << "o código não tem a chave PIX";
        QTest::newRow("pix_dinamico") << "pix_dinamico"
                                      << "PIX dinâmico ainda não é aceito";
        QTest::newRow("moeda") << "moeda"
                               << "a moeda do PIX não é o real";
        QTest::newRow("pais") << "pais"
                              << "o país do PIX não é o Brasil";
        QTest::newRow("sem_nome_cidade") << "sem_nome_cidade"
                                         << "faltam o nome ou a cidade de quem recebe";
        QTest::newRow("valor_diferente") << "valor_diferente"
                                         << "o valor do PIX é diferente do valor da cobrança";
        QTest::newRow("campo_62") << "campo_62"
                                  << "o identificador do PIX tem informação a mais";
        // The lookup respects letter case: an unknown code is handed back unchanged, and
        // lower-case crc has its phrase in the message table above.
        QTest::newRow("other case") << "CRC"
                                    << "CRC";
        // An empty code still gives a phrase, so that a sentence built around it does not end in
        // nothing.
        QTest::newRow("empty") << ""
                               << "motivo não informado";
    }
    void motivosPix()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, frase);
        QCOMPARE(textoMotivoPix(codigo), frase);
    }
};

// As the class is defined in this .cpp file, its generated moc code has to be included below it,
// once the class is complete.
ORVELA_TESTE_MAIN(TesteAvisoResultado)
#include "tst_avisoresultado.moc"
