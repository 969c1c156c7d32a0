/*
 * Issues the invoices of one month, one patient at a time, without blocking the event loop. emitir
 * fills the queue and proximo takes the next patient, reserves a DPS number and a database row,
 * and either looks a pending note up at the service or lets enviarDps sign, record and post it.
 * The answers come back through callbacks that end in gravarResultado, which stores the outcome
 * and then schedules a retry or the next patient. The row is recorded as pending before the post,
 * so an interrupted note is looked up before it is sent again.
 */
#include "nfse/NfseEmissor.h"

#include "nfse/NfseAssinatura.h"
#include "nfse/NfseDescricao.h"
#include "nfse/NfseDps.h"
#include "nfse/NfseJson.h"
#include "nfse/NfseNotas.h"
#include "nfse/NfseSefin.h"

#include "app/Relogio.h"

#include <QDebug>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QXmlStreamReader>

namespace Nfse {
namespace {

const QString kErroBanco = QStringLiteral("Erro ao gravar no banco: ");

// Rounds halves away from zero, since the cast cuts towards zero: 10.126 gives 1013.1, then 1013,
// then 10.13, and -10.126 gives -10.13.
double arredondarCentavos(double v)
{
    const double x = v * 100.0 + (v < 0 ? -0.5 : 0.5);
    return static_cast<double>(static_cast<qint64>(x)) / 100.0;
}

std::string s(const QString& t)
{
    return t.toStdString();
}

// The current month is dated today; any other month gets its last day. For February 2025 that is
// the 1st plus 27 days, "2025-02-28".
QString dataCompetencia(int ano, int mes)
{
    const QDate hoje = Relogio::hoje();
    if (hoje.year() == ano && hoje.month() == mes)
        return hoje.toString(QStringLiteral("yyyy-MM-dd"));
    const QDate primeiro(ano, mes, 1);
    return primeiro.addDays(primeiro.daysInMonth() - 1).toString(QStringLiteral("yyyy-MM-dd"));
}

// "2,50" becomes "2.50", the form the declaration needs; no digit is added or rounded.
QString decimalComPonto(const QString& t)
{
    QString r = t.trimmed();
    r.replace(QLatin1Char(','), QLatin1Char('.'));
    return r;
}

// The fields that make up a declaration's Id. The Id that is stored and
// looked up and the declaration that is signed and posted all start from
// this record, so a note that went out is always found under its own Id.
NfseCore::Dps identificacao(
    const Config& config, const NfseCore::Certificado& certificado, const QString& nDps)
{
    NfseCore::Dps d;
    d.tpAmb = s(config.ambiente);
    d.cLocEmi = s(config.cod_municipio);
    d.tipoDocPrestador = certificado.documento.size() == 11 ? "CPF" : "CNPJ";
    d.docPrestador = certificado.documento;
    d.serie = s(config.serie);
    d.nDPS = s(nDps);
    return d;
}

// The Id in the infDPS element of a signed declaration; empty when the text
// does not start like one.
QString idDoDocumento(const QString& documento)
{
    // The 42 digits are those of idDps: 7 + 1 + 14 + 5 + 15. An Id stored without the type digit
    // has 41 and is refused.
    static const QRegularExpression kId(QStringLiteral("^DPS[0-9]{42}$"));
    QXmlStreamReader leitor(documento);
    // The reader parses only as far as infDPS, so a declaration cut off after that start tag still
    // gives its Id.
    while (leitor.readNextStartElement()) {
        if (leitor.name() == u"infDPS") {
            const QString id = leitor.attributes().value(QLatin1String("Id")).toString();
            return kId.match(id).hasMatch() ? id : QString();
        }
    }
    return QString();
}

} // namespace

// The certificate must not be null, as it is dereferenced for each request. The month written on
// the note starts out equal to the month whose sessions are billed, but the two are kept apart.
// The network manager is a child of this object and goes with it.
Emissor::Emissor(std::shared_ptr<NfseCore::Certificado> certificado_, int ano_, int mes_, QObject* parent)
    : QObject(parent)
    , certificado(std::move(certificado_))
    , rede(new QNetworkAccessManager(this))
    , config(carregarConfig())
    , ano(ano_)
    , mes(mes_)
    , competenciaAno(ano_)
    , competenciaMes(mes_)
{
}

void Emissor::emitir(const QList<int>& pacientes, const QHash<int, double>& valores_)
{
    fila = pacientes;
    valores = valores_;
    emitidas = 0;
    comProblema = 0;
    // Started from the event loop, so emitir returns before the first progress signal goes out.
    QTimer::singleShot(0, this, &Emissor::proximo);
}

// Ends a patient's turn when no row can take the outcome, or none needs to: it counts and reports
// but writes nothing. Once the turn has its row, gravarResultado is used instead.
void Emissor::rejeitarLogo(int idPaciente, const QString& mensagem)
{
    ++comProblema;
    Q_EMIT progresso(idPaciente, QStringLiteral("rejeitada"), mensagem);
    // Going through the event loop instead of calling proximo directly keeps a long run of
    // refusals from nesting calls.
    QTimer::singleShot(0, this, &Emissor::proximo);
}

// Asks the service whether it holds a note for this Id. Used before a pending note is sent again
// and after a post is refused as a duplicate; each caller passes its own handler.
void Emissor::consultar(const QString& idDps, PedidoHttp::Retorno retorno)
{
    enviarSefin(rede,
        requisicaoSefin(urlBase(config.ambiente) + QStringLiteral("/dps/") + idDps, *certificado), "GET",
        QJsonObject(), std::move(retorno));
}

void Emissor::proximo()
{
    if (fila.isEmpty()) {
        Q_EMIT terminou(emitidas, comProblema);
        return;
    }
    const int idPaciente = fila.takeFirst();
    // Read again for each patient, so the counters and settings are the stored ones, not those
    // from the start of the run.
    config = carregarConfig();
    const QString ambiente = config.ambiente;

    ResumoMes linha;
    bool achou = false;
    // Looked up on each turn, a retry included, so the choices below rest on the note's present
    // situation.
    for (const ResumoMes& r : resumoDoMes(ano, mes, ambiente)) {
        if (r.idPaciente == idPaciente) {
            linha = r;
            achou = true;
            break;
        }
    }
    if (!achou) {
        rejeitarLogo(idPaciente, QStringLiteral("Sem sessões cobradas neste mês."));
        return;
    }
    // An amount chosen by the caller replaces the one from the summary; 0.004 or less counts as no
    // choice.
    if (valores.contains(idPaciente) && valores.value(idPaciente) > 0.004)
        linha.valor = arredondarCentavos(valores.value(idPaciente));

    const bool escolhidas = descricoesEscolhidas.contains(idPaciente);
    // A cancelled note, or an emitted one when sessions were picked by hand, does not stand in the
    // way of a new note. Clearing the fields only in this copy leads to the insert below and
    // leaves the old row as it is.
    if ((escolhidas && linha.situacaoNota == QLatin1String("emitida"))
        || linha.situacaoNota == QLatin1String("cancelada")) {
        linha.idNota = 0;
        linha.situacaoNota.clear();
        linha.chaveNota.clear();
        linha.mensagensNota.clear();
        linha.nDpsNota.clear();
    }
    if (linha.situacaoNota == QLatin1String("emitida")) {
        ++emitidas;
        Q_EMIT progresso(idPaciente, QStringLiteral("emitida"), QStringLiteral("Já emitida."));
        QTimer::singleShot(0, this, &Emissor::proximo);
        return;
    }
    // Checked before a number is taken, so a payer with bad data uses none up.
    if (!tomadorValido(linha)) {
        rejeitarLogo(idPaciente, problemaTomador(linha));
        return;
    }
    const bool pendente = linha.situacaoNota == QLatin1String("pendente");

    int idNota = linha.idNota;
    QString nDps = linha.nDpsNota;
    // A rejected or pending note keeps its row and number for the next attempt. A number emptied
    // by tratarDpsDuplicada leads here too, to a fresh number in a new row.
    if (idNota <= 0 || nDps.isEmpty()) {
        const bool producao = ambiente == QLatin1String("1");
        // Each environment has its own counter. The reference makes the increment land in config:
        // with 42 stored, this note gets "42" and 43 is saved.
        qint64& contador = producao ? config.proximo_producao : config.proximo_teste;
        nDps = QString::number(contador);
        ++contador;
        // The number may go out only once its successor is on record;
        // otherwise the next patient would be given the same number.
        if (!config.salvar()) {
            rejeitarLogo(
                idPaciente, kErroBanco + QStringLiteral("não foi possível guardar o próximo número da DPS."));
            return;
        }
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "INSERT INTO nfse_notas (ambiente, id_paciente, competencia, competencia_nota, valor, serie, "
            "n_dps, situacao, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, 'pendente', ?)"));
        q.addBindValue(ambiente);
        q.addBindValue(idPaciente);
        q.addBindValue(textoCompetencia(ano, mes));
        q.addBindValue(textoCompetencia(competenciaAno, competenciaMes));
        q.addBindValue(linha.valor);
        q.addBindValue(config.serie);
        q.addBindValue(nDps);
        q.addBindValue(agora());
        // The counter has already moved on, so a failed insert leaves a gap in the numbers, never
        // a repeated one.
        if (!q.exec()) {
            rejeitarLogo(idPaciente, kErroBanco + q.lastError().text());
            return;
        }
        idNota = q.lastInsertId().toInt();
    }

    if (substituicoes.contains(idPaciente)) {
        const Substituicao sub = substituicoes.value(idPaciente);
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "UPDATE nfse_notas SET substitui_id = ?, subst_motivo = ?, subst_xmotivo = ? WHERE id = ?"));
        q.addBindValue(sub.idNotaSubstituida);
        q.addBindValue(sub.codigoMotivo);
        q.addBindValue(sub.explicacao);
        q.addBindValue(idNota);
        // Without the link on record the note would go out as an ordinary
        // one, beside the note it was meant to replace.
        if (!q.exec()) {
            gravarResultado(idPaciente, idNota, QStringLiteral("rejeitada"),
                kErroBanco + q.lastError().text(), QString(), QString());
            return;
        }
    }

    Q_EMIT progresso(idPaciente, QStringLiteral("enviando"), QStringLiteral("Enviando..."));
    // `pendente` was read before the insert, so a row created on this turn, though stored as
    // 'pendente', skips the look-up and goes straight to enviarDps. The callback holds a copy of
    // `linha`, since it runs after this method has returned.
    if (pendente) {
        const QString idDps = idDeEnvio(idNota, nDps);
        consultar(idDps, [this, linha, idPaciente, idNota, nDps](const PedidoHttp::Resposta& r) {
            tratarConsultaDps(r, linha, idPaciente, idNota, nDps);
        });
        return;
    }
    enviarDps(linha, idNota, nDps);
}

QString Emissor::idDeEnvio(int idNota, const QString& nDps) const
{
    // A pending note is looked up under the Id it went out with, the one the
    // service holds: the Id its signed declaration carries. The Id on record
    // may differ (an earlier version stored it without the document-type
    // digit), and one built now differs once the series or municipality has
    // changed: a look-up under either finds nothing, and the note would go
    // out a second time. The Id sits at the start of the declaration.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT substr(dps_xml, 1, 4096), id_dps FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    if (q.exec() && q.next()) {
        const QString doDocumento = idDoDocumento(q.value(0).toString());
        if (!doDocumento.isEmpty())
            return doDocumento;
        if (!q.value(1).toString().isEmpty())
            return q.value(1).toString();
    }
    // Reached when the row holds neither a usable declaration nor an Id, as after a stop between
    // the insert in proximo and the update in enviarDps. Nothing had been posted for it by then.
    return QString::fromStdString(NfseCore::idDps(identificacao(config, *certificado, nDps)));
}

// Puts the declaration together, signs it, records it and posts it, in that order. A failure
// before the post ends in a rejection, and the row keeps its number for another attempt.
void Emissor::enviarDps(const ResumoMes& linhaRecebida, int idNota, const QString& nDps)
{
    ResumoMes linha = linhaRecebida;
    const int idPaciente = linha.idPaciente;
    const bool escolhidas = descricoesEscolhidas.contains(idPaciente);

    QString descricaoGravada;
    QString chaveSubstituida;
    QString motivo;
    QString xMotivo;
    {
        QSqlQuery q;
        // The left join still gives a row when the replaced note no longer exists. Its key then
        // comes back empty and the replacement is refused, instead of going out as an ordinary
        // note.
        q.prepare(QStringLiteral(
            "SELECT n.substitui_id, n.subst_motivo, n.subst_xmotivo, a.chave_acesso, a.situacao, "
            "n.descricao, "
            "n.valor FROM nfse_notas n LEFT JOIN nfse_notas a ON a.id = n.substitui_id WHERE n.id = ? AND "
            "n.substitui_id > 0"));
        q.addBindValue(idNota);
        if (q.exec() && q.next()) {
            chaveSubstituida = q.value(3).toString();
            motivo = q.value(1).toString();
            xMotivo = q.value(2).toString();
            if (chaveSubstituida.isEmpty() || q.value(4).toString() != QLatin1String("emitida")) {
                gravarResultado(idPaciente, idNota, QStringLiteral("rejeitada"),
                    QStringLiteral(
                        "Substituição: a nota a substituir não está mais emitida (foi cancelada ou "
                        "já substituída)."),
                    QString(), QString());
                return;
            }
            // Unless sessions were picked by hand, a replacement uses the text and amount stored
            // in its own row, not those of the month's summary. A new row has no text yet and
            // falls through to the choices below.
            if (!escolhidas) {
                descricaoGravada = q.value(5).toString();
                if (q.value(6).toDouble() > 0.004)
                    linha.valor = q.value(6).toDouble();
            }
        }
    }

    // The first text that is not blank wins: the stored one, the one given by the caller, then the
    // template.
    QString descricao = descricaoGravada.trimmed();
    if (descricao.isEmpty() && !descricoesEscolhidas.value(idPaciente).trimmed().isEmpty())
        descricao = limparTexto(descricoesEscolhidas.value(idPaciente), true, 2000, Medida::BytesUtf8);
    if (descricao.isEmpty())
        descricao = descricaoServico(config.descricao_modelo, linha, ano, mes);

    NfseCore::Dps d = identificacao(config, *certificado, nDps);
    d.dhEmi = s(dhEmiAgora());
    d.verAplic = s(versaoAplicativo());
    d.dCompet = s(dataCompetencia(competenciaAno, competenciaMes));
    d.IM = s(limparTexto(config.inscricao_municipal, false, 15));
    d.opSimpNac = s(config.op_simp_nac);
    d.regApTribSN = s(config.reg_ap_trib_sn);
    d.regEspTrib = s(config.reg_esp_trib);
    d.tipoDocTomador = linha.pessoaJuridica ? "CNPJ" : "CPF";
    d.docTomador = s(linha.documento);
    d.nomeTomador = s(limparTexto(linha.tomador.isEmpty() ? linha.nome : linha.tomador, false, 150));
    d.cTribNac = s(config.c_trib_nac);
    d.cNBS = s(config.c_nbs);
    // The fixed code fills in only when the IBS/CBS group is sent, none is configured and the
    // service is 041601. Otherwise an empty value leaves cNBS out of the declaration.
    if (config.informar_ibs_cbs && config.c_nbs.isEmpty() && config.c_trib_nac == QLatin1String("041601"))
        d.cNBS = "123019800";
    d.xDescServ = s(descricao);
    // Two decimals with a full stop whatever the locale: 150 is written "150.00".
    d.vServ = s(QString::number(arredondarCentavos(linha.valor), 'f', 2));
    d.pAliq = s(decimalComPonto(config.p_aliq));
    d.pTotTribSN = s(decimalComPonto(config.p_tot_trib_sn));
    d.ibsCbs = config.informar_ibs_cbs;
    d.cIndOp = s(config.c_ind_op);
    d.CST = s(config.cst);
    d.cClassTrib = s(config.c_class_trib);
    d.chSubstda = s(chaveSubstituida);
    d.cMotivo = s(motivo);
    d.xMotivo = s(limparTexto(xMotivo, false, 255, Medida::BytesUtf8));

    std::string erro;
    // An empty result means that signing failed and `erro` holds the reason; nothing has been sent
    // at this point.
    const std::string assinado = NfseCore::dpsAssinada(d, *certificado, erro);
    if (assinado.empty()) {
        gravarResultado(idPaciente, idNota, QStringLiteral("rejeitada"), QString::fromStdString(erro),
            QString(), QString());
        return;
    }

    // The row records which sessions the note covers: those picked by hand, or else all those
    // billed in the month.
    QStringList sessoes;
    if (escolhidas) {
        sessoes = sessoesEscolhidas.value(idPaciente);
    } else {
        for (const SessaoCobrada& c : sessoesCobradas(idPaciente, ano, mes))
            sessoes << chaveSessao(c.data, c.horario);
    }

    const QString idDps = QString::fromStdString(NfseCore::idDps(d));
    const QString documento = QString::fromStdString(assinado);
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "UPDATE nfse_notas SET valor = ?, descricao = ?, id_dps = ?, dps_xml = ?, sessoes = ?, "
        "competencia_nota = ?, situacao = 'pendente' WHERE id = ?"));
    q.addBindValue(linha.valor);
    q.addBindValue(descricao);
    q.addBindValue(idDps);
    q.addBindValue(documento);
    q.addBindValue(sessoes.join(QLatin1Char(',')));
    q.addBindValue(textoCompetencia(competenciaAno, competenciaMes));
    q.addBindValue(idNota);
    // What goes out must be on record first: a note emitted from an
    // unrecorded declaration could not be looked up or matched later.
    if (!q.exec()) {
        gravarResultado(idPaciente, idNota, QStringLiteral("rejeitada"), kErroBanco + q.lastError().text(),
            QString(), QString());
        return;
    }

    // The body is built from the same text that was just stored, so the record matches what the
    // service receives.
    const QJsonObject corpo = corpoDocumento(QStringLiteral("dpsXmlGZipB64"), documento.toUtf8());
    enviarSefin(rede, requisicaoSefin(urlBase(config.ambiente) + QStringLiteral("/nfse"), *certificado),
        "POST", corpo, [this, idPaciente, idNota, idDps](const PedidoHttp::Resposta& r) {
            tratarRespostaEnvio(r, idPaciente, idNota, idDps);
        });
}

// A key with status 200 proves that the earlier attempt went through, so nothing is posted. Only
// 404 lets the declaration go out again; after any other answer the note stays pending.
void Emissor::tratarConsultaDps(
    const PedidoHttp::Resposta& r, const ResumoMes& linha, int idPaciente, int idNota, const QString& nDps)
{
    const QString chave = campoJson(objetoResposta(r.corpo), QStringLiteral("chaveAcesso")).toString();
    if (r.status == 200 && !chave.isEmpty())
        gravarResultado(idPaciente, idNota, QStringLiteral("emitida"),
            QStringLiteral("Emitida (confirmada depois)."), chave, QString());
    else if (r.status == 404)
        enviarDps(linha, idNota, nDps);
    else
        gravarResultado(idPaciente, idNota, QStringLiteral("pendente"), erroSefin(r), QString(), QString());
}

void Emissor::tratarRespostaEnvio(
    const PedidoHttp::Resposta& r, int idPaciente, int idNota, const QString& idDps)
{
    const QJsonObject resposta = objetoResposta(r.corpo);
    const QString chave = campoJson(resposta, QStringLiteral("chaveAcesso")).toString();
    const QString erros = juntarMensagens(resposta, QStringLiteral("erros"));
    // The service's own error list comes first; a body without one is summarised instead.
    const QString texto = erros.isEmpty() && !r.corpo.isEmpty() ? resumoCorpo(r.corpo) : erros;

    if (r.status >= 200 && r.status <= 299 && !chave.isEmpty()) {
        QString mensagem = QStringLiteral("Emitida.");
        const QString alertas = juntarMensagens(resposta, QStringLiteral("alertas"));
        if (!alertas.isEmpty())
            mensagem += QStringLiteral("\nAlertas da Sefin:\n") + alertas;
        gravarResultado(idPaciente, idNota, QStringLiteral("emitida"), mensagem, chave,
            campoJson(resposta, QStringLiteral("nfseXmlGZipB64")).toString());
        return;
    }
    // Decides between a refusal and a doubt. 400 is final, 429 is not. 503 with no error list
    // leaves the outcome open, while 500 with a listed error is final unless the list mentions
    // E999. A status below 1 is open as well.
    const bool definitiva = (r.status >= 1 && r.status <= 499 && r.status != 429)
        || (r.status >= 500 && !erros.isEmpty() && !erros.contains(QLatin1String("E999")));
    if (definitiva) {
        const QString recusa = texto.isEmpty() ? erroSefin(r) : texto;
        // A conflict can mean that an earlier post of this same declaration was accepted, so the
        // service is asked before the note is called rejected. The refusal text travels along for
        // the message.
        if (r.status == 409) {
            consultar(idDps, [this, idPaciente, idNota, recusa](const PedidoHttp::Resposta& c) {
                tratarDpsDuplicada(c, idPaciente, idNota, recusa);
            });
            return;
        }
        gravarResultado(idPaciente, idNota, QStringLiteral("rejeitada"), recusa, QString(), QString());
        return;
    }
    QString mensagem = erroSefin(r);
    if (!texto.isEmpty())
        mensagem += QStringLiteral("\nResposta: ") + texto;
    mensagem += QStringLiteral("\nTente de novo: o sistema confere antes se a nota já foi gerada.");
    gravarResultado(idPaciente, idNota, QStringLiteral("pendente"), mensagem, QString(), QString());
}

void Emissor::tratarDpsDuplicada(
    const PedidoHttp::Resposta& r, int idPaciente, int idNota, const QString& texto)
{
    const QString chave = campoJson(objetoResposta(r.corpo), QStringLiteral("chaveAcesso")).toString();
    if (r.status == 200 && !chave.isEmpty()) {
        gravarResultado(idPaciente, idNota, QStringLiteral("emitida"),
            QStringLiteral("Emitida (já estava na Sefin)."), chave, QString());
        return;
    }
    // Only the service saying that Id is not there frees the number. After
    // any other answer it may well hold the note, and the number is the only
    // link to it: the note stays pending and is looked up again.
    if (r.status != 404) {
        gravarResultado(idPaciente, idNota, QStringLiteral("pendente"),
            texto + QLatin1Char('\n') + erroSefin(r)
                + QStringLiteral("\nTente de novo: o sistema confere antes se a nota já foi gerada."),
            QString(), QString());
        return;
    }
    QSqlQuery q;
    // With the number empty, the next turn in proximo reserves a new one. The row itself stays, as
    // the record of the refusal.
    q.prepare(QStringLiteral("UPDATE nfse_notas SET n_dps = '' WHERE id = ?"));
    q.addBindValue(idNota);
    // A number still on record would be posted again and refused again.
    if (!q.exec()) {
        gravarResultado(idPaciente, idNota, QStringLiteral("rejeitada"),
            texto + QLatin1Char('\n') + kErroBanco + q.lastError().text(), QString(), QString());
        return;
    }
    gravarResultado(idPaciente, idNota, QStringLiteral("rejeitada"),
        texto
            + QStringLiteral(
                "\nO número da DPS já tinha sido usado; na próxima tentativa o sistema usa outro."),
        QString(), QString());
}

// Closes an attempt for a patient whose note has a row. It must run once per attempt, because each
// call schedules exactly one continuation, a retry or the next patient; a second call would set
// two chains going on the same queue.
void Emissor::gravarResultado(int idPaciente, int idNota, const QString& situacao, const QString& mensagem,
    const QString& chave, const QString& nfseXml)
{
    if (situacao == QLatin1String("pendente")) {
        // n counts the patient's earlier pending results. The first one has n = 0 and announces
        // attempt 2 of 5, the fourth has n = 3 and announces attempt 5. With n = 4 the code falls
        // through, and the note is stored as pending and counted as a problem.
        const int n = tentativas.value(idPaciente, 0);
        if (n <= 3) {
            tentativas.insert(idPaciente, n + 1);
            QSqlQuery q;
            q.prepare(
                QStringLiteral("UPDATE nfse_notas SET situacao = 'pendente', mensagens = ? WHERE id = ?"));
            q.addBindValue(mensagem);
            q.addBindValue(idNota);
            // A failed write is only logged here; the retry goes ahead.
            if (!q.exec())
                qWarning().noquote() << "[Nfse] gravar resultado:" << q.lastError().text();
            const int esperaMs = esperaDaTentativaMs(n);
            Q_EMIT progresso(idPaciente, QStringLiteral("aguardando"),
                QStringLiteral(
                    "A Sefin não respondeu direito; tentando de novo em %1 s (tentativa %2 de 5).\n%3")
                    .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(esperaMs / 1000.0))
                    .arg(n + 2)
                    .arg(mensagem));
            // Having `this` as context cancels the retry if the emitter is destroyed during the
            // wait.
            QTimer::singleShot(esperaMs, this, [this, idPaciente] { tentarDeNovo(idPaciente); });
            return;
        }
    }

    QString texto = mensagem;
    if (situacao == QLatin1String("rejeitada")) {
        QSqlQuery q;
        // Only a note that replaces another gets the reworded refusal; an ordinary one keeps the
        // message as received.
        q.prepare(QStringLiteral("SELECT 1 FROM nfse_notas WHERE id = ? AND substitui_id > 0"));
        q.addBindValue(idNota);
        if (q.exec() && q.next())
            texto = explicarRecusaSubstituicao(mensagem);
    }
    // Taken once, so the emission time of a replacement and the closing time of the note it
    // replaces are identical.
    const QString momento = agora();
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE nfse_notas SET situacao = ?, mensagens = ?, chave_acesso = CASE "
                                 "WHEN ? = '' THEN chave_acesso "
                                 "ELSE ? END, nfse_xml_gz_b64 = CASE WHEN ? = '' THEN nfse_xml_gz_b64 ELSE ? "
                                 "END, emitida_em = CASE "
                                 "WHEN ? = 'emitida' THEN ? ELSE emitida_em END WHERE id = ?"));
        q.addBindValue(situacao);
        q.addBindValue(texto);
        q.addBindValue(chave);
        q.addBindValue(chave);
        q.addBindValue(nfseXml);
        q.addBindValue(nfseXml);
        q.addBindValue(situacao);
        q.addBindValue(momento);
        q.addBindValue(idNota);
        if (!q.exec())
            qWarning().noquote() << "[Nfse] gravar resultado:" << q.lastError().text();
    }
    // The old note is closed only after its replacement is confirmed, so a refused replacement
    // leaves it in force.
    if (situacao == QLatin1String("emitida")) {
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "SELECT substitui_id, n_dps, subst_xmotivo, subst_motivo FROM nfse_notas WHERE id = ? "
            "AND substitui_id > 0"));
        q.addBindValue(idNota);
        if (q.exec() && q.next()) {
            const int substituida = q.value(0).toInt();
            const QString nDps = q.value(1).toString();
            const QString explicacao = q.value(2).toString().trimmed();
            QString razao;
            // The label of the reason and the free explanation are joined as "label: explanation".
            // If one is missing the other stands alone, and with neither the brackets below are
            // left out.
            for (const auto& m : motivosSubstituicao())
                if (m.first == q.value(3).toString())
                    razao = m.second;
            if (!explicacao.isEmpty())
                razao = razao.isEmpty() ? explicacao : razao + QStringLiteral(": ") + explicacao;
            QSqlQuery u;
            // The condition on 'emitida' keeps a note that was cancelled in the meantime from
            // being overwritten. An e-mail still marked 'fila' loses that mark; any other e-mail
            // state is kept.
            u.prepare(QStringLiteral(
                "UPDATE nfse_notas SET situacao = 'substituida', cancelada_em = ?, mensagens = ?, "
                "cancelamento_motivo = ?, email_situacao = CASE WHEN email_situacao = 'fila' THEN '' ELSE "
                "email_situacao END WHERE id = ? AND situacao = 'emitida'"));
            u.addBindValue(momento);
            u.addBindValue(QStringLiteral("Substituída pela DPS nº ") + nDps + QLatin1Char('.'));
            u.addBindValue(QStringLiteral("Substituída pela DPS nº ") + nDps
                + (razao.isEmpty() ? QString() : QStringLiteral(" (") + razao + QLatin1Char(')')));
            u.addBindValue(substituida);
            if (!u.exec())
                qWarning().noquote() << "[Nfse] marcar substituída:" << u.lastError().text();
        }
    }
    // A note left pending after its last attempt counts as a problem too, so each finished patient
    // adds to exactly one counter.
    if (situacao == QLatin1String("emitida"))
        ++emitidas;
    else
        ++comProblema;
    Q_EMIT progresso(idPaciente, situacao, texto);
    QTimer::singleShot(esperas().entrePacientesMs, this, &Emissor::proximo);
}

// The patient goes back to the head of the queue, so the retry comes before the others. proximo
// then finds the note pending and looks it up before posting again.
void Emissor::tentarDeNovo(int idPaciente)
{
    fila.prepend(idPaciente);
    proximo();
}

} // namespace Nfse
