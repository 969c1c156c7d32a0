/*
 * Sends the forum's JSON requests and turns each failed reply into a Portuguese message for the
 * screen. The reply handler in chamar passes failures through textoDeErro, whose order decides the
 * wording: the connection text first, then the write blocks, the priority rows, the rate-limit
 * rule, the general table and last a generic line with the status. The two tables are built on
 * first use and only read after that. The remaining functions format dates, sizes and council
 * labels, or check a file name, and depend on nothing but their arguments.
 */
#include "community/ForumApi.h"

#include "app/Preferencias.h"
#include "records/Profissoes.h"
#include "server/ApiHttp.h"

#include <QDateTime>
#include <QHash>
#include <QSettings>
#include <QTimer>

namespace ForumApi {
namespace {

// Used for its own code and for a 429 whose code has neither a block text nor a priority row.
const QString kMuitasRequisicoes
    = QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos e tente de novo.");

// A missing key gives an undefined value, which is no string either, so absent, null and numeric
// values all read as empty.
QString texto(const QJsonObject& o, const QString& chave)
{
    const QJsonValue v = o.value(chave);
    return v.isString() ? v.toString() : QString();
}

// Where a suspended professional is sent with questions; a setting, so the
// desk can change without a new build.
QString emailModeracao()
{
    // Read again at each call, so a changed setting shows in the next suspension text. The default
    // applies only while the key is absent: a stored empty value stays empty.
    return Preferencias::loja()
        .value(QStringLiteral("forum/email_moderacao"), QStringLiteral("moderacao@orvela.com.br"))
        .toString();
}

// The rows that win over the 429 rule, whatever the status.
const QHash<QString, QString>& linhasPrioritarias()
{
    // Example: a 429 with "muitas_denuncias" names the hourly report limit, where the general 429
    // text would only ask for a few minutes of patience.
    static const QHash<QString, QString> t {
        { QStringLiteral("consultorio_inativo"),
            QStringLiteral("Este consultório está inativo no servidor.") },
        { QStringLiteral("muitas_mensagens"),
            QStringLiteral(
                "Você atingiu o limite de mensagens por hora. Aguarde um pouco para escrever de novo.") },
        { QStringLiteral("muitas_denuncias"),
            QStringLiteral("Você atingiu o limite de denúncias por hora. Tente de novo mais tarde.") },
    };
    return t;
}

// Rows looked up after the rate-limit rule: a code listed here but sent with status 429 gets the
// general text instead of its own. A code that must keep its text under 429 belongs in
// linhasPrioritarias.
const QHash<QString, QString>& linhas()
{
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> h;
        // The codes are plain ASCII, so fromLatin1 is enough. insert replaces an existing key: if
        // a code were listed twice, the later text would win.
        const auto por = [&h](const char* codigo, const QString& textoLinha) {
            h.insert(QString::fromLatin1(codigo), textoLinha);
        };
        por("versao_desatualizada",
            QStringLiteral("As regras do grupo foram atualizadas. Leia a nova versão para continuar."));
        por("payload_invalido",
            QStringLiteral("Algum campo está vazio ou grande demais. Confira e tente de novo."));
        // Topics, messages and moderation.
        por("assunto_nao_encontrado",
            QStringLiteral("Este assunto não existe mais ou foi ocultado pela moderação."));
        por("mensagem_nao_encontrada", QStringLiteral("Esta mensagem não existe mais ou foi ocultada."));
        por("nao_e_autor", QStringLiteral("Só quem escreveu a mensagem pode fazer isso."));
        por("mensagem_oculta", QStringLiteral("Esta mensagem já foi apagada ou ocultada."));
        // The 15 minutes are only words here. The window that decides whether a card offers
        // editing comes with each message, as "editavel_ate".
        por("prazo_edicao_encerrado",
            QStringLiteral("O prazo de 15 minutos para editar esta mensagem já terminou."));
        por("denunciar_propria_mensagem", QStringLiteral("Você não pode denunciar a sua própria mensagem."));
        por("nao_e_moderador", QStringLiteral("Só moderadores podem fazer isso."));
        por("denuncia_ja_resolvida", QStringLiteral("Esta denúncia já foi decidida por outro moderador."));
        por("conflito_de_interesse",
            QStringLiteral("Esta denúncia é contra uma mensagem sua: outro moderador precisa decidir."));
        // The lookup is exact, so the feminine and masculine spellings each need a row, even with
        // the same text.
        por("ja_oculta", QStringLiteral("Já está oculto."));
        por("ja_oculto", QStringLiteral("Já está oculto."));
        por("nao_esta_oculta", QStringLiteral("Não está oculto."));
        por("nao_esta_oculto", QStringLiteral("Não está oculto."));
        por("removida_pelo_autor",
            QStringLiteral(
                "O autor apagou esta mensagem: o texto não existe mais e não pode ser reexibido."));
        por("suspender_a_si_mesmo", QStringLiteral("Você não pode suspender a si mesmo."));
        por("alvo_e_moderador", QStringLiteral("Não é possível suspender outro moderador."));
        por("ja_suspenso", QStringLiteral("Este profissional já está suspenso."));
        por("nao_esta_suspenso", QStringLiteral("Este profissional não está suspenso."));
        por("id_sistema_nao_encontrado", QStringLiteral("Profissional não encontrado."));
        // Groups.
        por("grupo_nao_encontrado",
            QStringLiteral("Este grupo não existe mais, ou você não faz mais parte dele."));
        por("somente_administrador", QStringLiteral("Só os administradores do grupo podem fazer isso."));
        por("limite_de_grupos_criados",
            QStringLiteral("Você já criou o máximo de 5 grupos. Encerre algum para criar outro."));
        por("limite_de_grupos",
            QStringLiteral("Você já participa do máximo de 20 grupos. Saia de algum para entrar em outro."));
        por("convite_para_si_mesmo",
            QStringLiteral("Este ID Sistema é o seu. Informe o ID do profissional que você quer convidar."));
        por("ja_e_membro", QStringLiteral("Este profissional já faz parte do grupo."));
        // One code stands for two limits, so the text has to name both.
        por("grupo_cheio", QStringLiteral("O grupo chegou ao limite (50 membros ou 20 convites pendentes)."));
        por("muitos_convites",
            QStringLiteral("Muitos convites em pouco tempo. Aguarde um pouco e tente de novo."));
        por("convite_nao_encontrado",
            QStringLiteral("O convite não foi encontrado (talvez tenha sido cancelado)."));
        por("convite_ja_respondido", QStringLiteral("Este convite já foi respondido ou cancelado."));
        por("grupo_encerrado", QStringLiteral("Este grupo foi encerrado."));
        por("membro_nao_encontrado", QStringLiteral("Este profissional não é membro ativo do grupo."));
        por("use_sair", QStringLiteral("Para sair do grupo, use o botão \"Sair do grupo\"."));
        por("nao_pode_remover_criador", QStringLiteral("O criador do grupo não pode ser removido."));
        por("ja_e_administrador", QStringLiteral("Este membro já é administrador."));
        // Attachments.
        por("anexo_grande_demais", QStringLiteral("O arquivo passa de 10 MB."));
        // This text and the 10 MB one are repeated in the constants of the attachment transfers,
        // which refuse a file before anything is sent; a change of wording or limit belongs in
        // both places.
        por("tipo_nao_permitido", QStringLiteral("Só são aceitos arquivos PDF e imagens JPG ou PNG."));
        por("pdf_com_conteudo_ativo",
            QStringLiteral("Este PDF tem conteúdo ativo (programação, arquivo embutido ou mídia) e não é "
                           "aceito.\n\nAbra o PDF e use Imprimir > Salvar como PDF para gerar uma cópia sem "
                           "conteúdo ativo."));
        por("imagem_com_metadados",
            QStringLiteral("A imagem tem informações escondidas e foi recusada. Tente anexar de novo."));
        // A wrong digest and a wrong size tell the user the same thing, so both codes share this
        // text.
        const QString incompleto
            = QStringLiteral("O arquivo chegou incompleto (a conexão pode ter caído). Tente de novo.");
        por("sha256_divergente", incompleto);
        por("tamanho_divergente", incompleto);
        por("limite_diario_anexos",
            QStringLiteral("O limite de anexos por dia foi atingido. Tente de novo amanhã."));
        por("muitos_pendentes",
            QStringLiteral(
                "Há anexos demais esperando para ser publicados. Publique ou retire alguns antes."));
        por("muitos_anexos", QStringLiteral("Cada mensagem pode ter no máximo 5 anexos."));
        por("anexo_invalido",
            QStringLiteral("Algum anexo expirou ou não está mais disponível. Retire-o e anexe de novo."));
        por("anexo_nao_encontrado", QStringLiteral("Este anexo não está mais disponível."));
        por("anexo_ja_usado", QStringLiteral("Este anexo já foi publicado numa mensagem."));
        por("limite_diario_downloads",
            QStringLiteral("O limite de downloads por dia foi atingido. Tente de novo amanhã."));
        por("servidor_sem_espaco",
            QStringLiteral("O servidor está temporariamente sem espaço. Tente mais tarde."));
        por("arquivo_ausente", QStringLiteral("O arquivo não foi encontrado no servidor. Avise o suporte."));
        return h;
    }();
    return t;
}

} // namespace

void chamar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject* corpo, Retorno retorno)
{
    // The refusal is posted through a zero timer so that `retorno` runs after chamar has returned,
    // as it does for a real reply, and a caller may finish setting its state first. The timer has
    // no context object: the callback runs even if the caller's widget is gone by then, so
    // callbacks must guard their own pointers.
    if (caminho.isEmpty()) {
        if (retorno)
            QTimer::singleShot(0, [retorno] {
                retorno(0, QJsonObject(), textoIdInvalido(), QStringLiteral("identificador_invalido"));
            });
        return;
    }
    ApiHttp::requisitar(nam, metodo, caminho, corpo,
        [retorno = std::move(retorno)](int status, const QJsonObject& resposta, const QString& erroRede) {
            // Calling an empty std::function throws, hence the test here and in the refused-path
            // branch above.
            if (!retorno)
                return;
            // The status alone decides success, so a 204 without a body succeeds with an empty
            // object. Callers recognise success by the empty message.
            if (status >= 200 && status <= 299) {
                retorno(status, resposta, QString(), QString());
                return;
            }
            // The code stays empty when the body has no string "erro", as when no reply arrived;
            // the message still says what failed.
            retorno(status, resposta, textoDeErro(status, resposta, erroRede),
                texto(resposta, QStringLiteral("erro")));
        });
}

// Only `id` goes through the encoding; `depois` is appended as it stands and must already be valid
// path text. A refused id gives an empty string rather than a shortened path, which would address
// another resource.
QString caminhoComId(const QString& antes, const QString& id, const QString& depois)
{
    QString caminho;
    if (!ApiHttp::caminhoCom(antes, id, &caminho))
        return QString();
    return caminho + depois;
}

QString textoIdInvalido()
{
    return QStringLiteral("Identificador inválido no pedido ao servidor (erro interno do desktop).");
}

QString textoDeErro(int status, const QJsonObject& corpo, const QString& erroRede)
{
    // Comes first because a request that never got a proper reply has no code worth looking up.
    const QString semServidor = ApiHttp::textoSemServidor(status, corpo, erroRede);
    if (!semServidor.isEmpty())
        return semServidor;
    const QString codigo = texto(corpo, QStringLiteral("erro"));
    // Handled apart from the tables because these texts are built per call, from the reply's
    // details, a setting or the user's council.
    if (escritaBloqueada(codigo))
        return textoDeBloqueio(codigo, texto(corpo, QStringLiteral("detalhes")));
    const auto prioritaria = linhasPrioritarias().constFind(codigo);
    if (prioritaria != linhasPrioritarias().constEnd())
        return *prioritaria;
    // Example: "muitos_convites" with status 429 stops here, while the same code with another
    // status goes on to its own row in linhas().
    if (codigo == QLatin1String("muitas_requisicoes") || status == 429)
        return kMuitasRequisicoes;
    const auto linha = linhas().constFind(codigo);
    if (linha != linhas().constEnd())
        return *linha;
    // Reached by unknown and missing codes alike; a 500 that gets this far reads "Erro no servidor
    // (código 500)."
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

// Each code here needs a branch in textoDeBloqueio. Without one, textoDeErro would return an empty
// message for it, and callers that test the message would take the failure for a success.
bool escritaBloqueada(const QString& codigo)
{
    return codigo == QLatin1String("regras_nao_aceitas") || codigo == QLatin1String("suspenso")
        || codigo == QLatin1String("crp_nao_verificado");
}

QString textoDeBloqueio(const QString& codigo, const QString& detalhes)
{
    if (codigo == QLatin1String("regras_nao_aceitas"))
        return QStringLiteral("É preciso aceitar as regras do grupo para participar.");
    // With details "spam" the first sentence ends in ": spam.", without details in a plain full
    // stop. The address is appended by concatenation, so a "%1" inside the details is not replaced
    // by it.
    if (codigo == QLatin1String("suspenso"))
        return QStringLiteral("Sua participação no grupo está suspensa pela moderação")
            + (detalhes.isEmpty() ? QStringLiteral(".") : QStringLiteral(": %1.").arg(detalhes))
            + QStringLiteral(" Você pode continuar lendo. Dúvidas: ") + emailModeracao();
    if (codigo == QLatin1String("crp_nao_verificado"))
        return QStringLiteral("Para escrever no Grupo de Discussões, o seu registro (%1) precisa ser "
                              "conferido pela equipe do Orvela. Fale com o suporte. Você continua "
                              "podendo ler.")
            .arg(Profissoes::conselhoAtual());
    return QString();
}

QDateTime dataHora(const QString& iso)
{
    // The second attempt is returned whether it parsed or not, so callers must test isValid().
    const QDateTime momento = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return momento.isValid() ? momento : QDateTime::fromString(iso, Qt::ISODate);
}

QString textoDataHora(const QString& iso)
{
    const QDateTime momento = dataHora(iso);
    if (!momento.isValid())
        return QString();
    // A timestamp of 12:00 UTC reads "09h00" on a machine at UTC-3. The quotes keep the letters of
    // "às" and the "h" from being taken as format fields.
    return momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm"));
}

QString textoTamanho(qint64 bytes)
{
    // Examples: 1023 gives "1023 bytes", 1536 gives "1 KB" and 1572864 gives "1,5 MB". Negative
    // values also take this first branch.
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    // QString::number writes a point whatever the locale, so the decimal comma is put in by hand.
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1)
               .replace(QLatin1Char('.'), QLatin1Char(','))
        + QStringLiteral(" MB");
}

QString rotuloConselho(const QJsonObject& autor)
{
    // "registro" falls back to the key "crp" only when it is not a string; an empty string counts
    // as given and leaves the council alone. A missing "conselho" reads as "CRP", so { "crp":
    // "06/1" } gives "CRP 06/1".
    const QJsonValue r = autor.value(QStringLiteral("registro"));
    const QString registro = r.isString() ? r.toString() : texto(autor, QStringLiteral("crp"));
    const QJsonValue c = autor.value(QStringLiteral("conselho"));
    const QString conselho = c.isString() ? c.toString() : QStringLiteral("CRP");
    return registro.isEmpty() ? conselho : conselho + QLatin1Char(' ') + registro;
}

bool tipoDeAnexoAceito(const QString& nomeArquivo)
{
    // Only what follows the last dot counts: "laudo.pdf.exe" is refused, "foto.JPG" passes, and a
    // name without a dot is refused. The content is not looked at.
    const int ponto = nomeArquivo.lastIndexOf(QLatin1Char('.'));
    if (ponto < 0)
        return false;
    const QString ext = nomeArquivo.mid(ponto + 1).toLower();
    return ext == QLatin1String("pdf") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")
        || ext == QLatin1String("png");
}

} // namespace ForumApi
