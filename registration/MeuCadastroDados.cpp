/*
 * Reads, checks and stores the registration row of meu_cadastro, without touching any widget.
 * carregar() returns it in the form the page shows, validar() gives the first problem found and
 * the field to focus, and gravar() writes everything in one transaction of three statements.
 * gravar() does not check the form, so validar() has to come first. An id of 0 means that no row
 * exists yet; gravar() then inserts one and creates its system id.
 */
#include "registration/MeuCadastroDados.h"

#include "db/EspacoEmDisco.h"
#include "db/Transacao.h"
#include "records/Profissoes.h"
#include "reminders/PedirConfirmacao.h"
#include "ui/Fmt.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace MeuCadastroDados {
namespace {

// A string variant without a value, which is bound as SQL NULL and not as an empty text.
QVariant nulo()
{
    return QVariant(QMetaType::fromType<QString>());
}

bool psicologia(const Formulario& f)
{
    return f.profissao == QLatin1String("psicologia");
}

// The due day as stored: the typed day when it is 1 to 28, else 10.
int diaGravado(const QString& texto)
{
    bool ok = false;
    const int dia = texto.trimmed().toInt(&ok);
    // Every month has a day 28. " 5 " gives 5, while "31", "abc" and an empty text give 10.
    return ok && dia >= 1 && dia <= 28 ? dia : 10;
}

int digitos(const QString& texto)
{
    return QString(texto).remove(QRegularExpression(QStringLiteral("[^0-9]"))).size();
}

// Runs a prepared query. `erro` may be null, and it is left alone on success.
bool executar(QSqlQuery& q, QString* erro)
{
    if (q.exec())
        return true;
    if (erro)
        *erro = EspacoEmDisco::textoDoErro(q.lastError());
    return false;
}

} // namespace

Registro carregar()
{
    Registro r;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT * FROM meu_cadastro LIMIT 1")) || !q.next())
        return r;
    const QSqlRecord c = q.record();
    auto texto = [&](const char* coluna) { return c.value(QLatin1String(coluna)).toString(); };
    r.existe = true;
    r.id = c.value(QStringLiteral("id")).toInt();
    r.idSistema = texto("id_sistema");
    Formulario& f = r.campos;
    f.nome = texto("nome");
    f.profissao = texto("profissao");
    f.conselho = texto("conselho");
    // The column is named crp, but it holds the registration number of any profession.
    f.registro = texto("crp");
    f.cpf = texto("cpf");
    f.cep = texto("cep");
    f.endereco = texto("endereco");
    f.numero = texto("nr");
    f.complemento = texto("complemento");
    f.bairro = texto("bairro");
    f.cidade = texto("cidade");
    f.uf = texto("uf");
    f.telefone = texto("telefone");
    f.celular = texto("celular");
    f.email = texto("email");
    f.inicioUso = Fmt::dataParaBr(texto("inicio_uso"));
    f.avisosAutomaticos = c.value(QStringLiteral("avisos_automaticos_ativo")).toInt() == 1;
    // Goes through diaGravado(), so a row without a usable day shows 10 in the form.
    f.diaVencimento = QString::number(diaGravado(texto("dia_vencimento")));
    f.pedirConfirmacao
        = AvisosAutomaticos::normalizarPedirConfirmacao(c.value(QStringLiteral("pedir_confirmacao"))) != 0;
    return r;
}

bool lerProfissao(QString* profissao, QString* conselho, QString* registro)
{
    QSqlQuery q;
    // The results are written after a row was found, so on false the caller's strings are
    // untouched. The three pointers must not be null.
    if (!q.exec(QStringLiteral("SELECT profissao, conselho, crp FROM meu_cadastro ORDER BY id LIMIT 1"))
        || !q.next())
        return false;
    *profissao = q.value(0).toString();
    *conselho = q.value(1).toString();
    *registro = q.value(2).toString();
    return true;
}

// The council to name in messages: fixed for psicologia, otherwise the catalogue's, and the typed
// one when the catalogue has none for the profession.
QString conselhoDe(const Formulario& f)
{
    if (psicologia(f))
        return QStringLiteral("CRP");
    const QString doCatalogo = Profissoes::porChave(f.profissao).conselho;
    return doCatalogo.isEmpty() ? f.conselho.trimmed() : doCatalogo;
}

// Stops at the first failure, so the order decides which message the user sees: required fields,
// then formats, then rules that compare fields. An empty Falha means the form can be stored.
Falha validar(const Formulario& f)
{
    const QString obrigatorio = QStringLiteral("Campo obrigatório");
    const QString conselho = conselhoDe(f);
    const QString registro = f.registro.trimmed();
    const QString email = f.email.trimmed();

    if (f.nome.trimmed().isEmpty())
        return { obrigatorio, QStringLiteral("O nome é obrigatório."), Campo::Nome };
    if (f.profissao == QLatin1String("outra") && f.conselho.trimmed().size() < 2)
        return { obrigatorio, QStringLiteral("Escreva o seu conselho (ex.: CRM, CREF, COREN)."),
            Campo::Conselho };
    if (registro.isEmpty())
        return { obrigatorio,
            psicologia(f) ? QStringLiteral("O CRP é obrigatório (formato RR/SSSSSS, por exemplo 07/31529).")
                          : QStringLiteral("O número do registro no %1 é obrigatório.").arg(conselho),
            Campo::Registro };
    if (email.isEmpty())
        return { obrigatorio, QStringLiteral("O e-mail é obrigatório"), Campo::Email };

    // The CPF is optional. With everything but digits removed, a field holding just the
    // punctuation of a mask counts as empty.
    const QString cpf = QString(f.cpf).remove(QRegularExpression(QStringLiteral("\\D")));
    if (!cpf.isEmpty() && !Fmt::cpfValido(cpf))
        return { QStringLiteral("CPF inválido"), QStringLiteral("O CPF informado não é válido."),
            Campo::Nenhum };

    if (psicologia(f)) {
        if (!Fmt::crpValido(registro))
            return { QStringLiteral("CRP inválido"),
                QStringLiteral(
                    "O CRP informado não é válido.\nUse o formato RR/SSSSSS: região (01 a 24), barra e "
                    "número."),
                Campo::Registro };
    } else {
        // Looser than the CRP check, since each council has its own format: "12345-SP" passes,
        // while "ABC" fails the digit test below. Static, so the patterns are built once.
        static const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9/.\\- ]{3,20}$"));
        static const QRegularExpression digito(QStringLiteral("\\d"));
        if (!forma.match(registro).hasMatch() || !registro.contains(digito))
            return { QStringLiteral("Registro inválido"),
                QStringLiteral("O número do registro no %1 não parece certo: de 3 a 20 caracteres (letras, "
                               "números, / - . e espaço), com pelo menos um número.")
                    .arg(conselho),
                Campo::Registro };
    }

    // Exactly one of the 27 codes: two letters the state check accepts.
    const QString uf = f.uf.trimmed().toUpper();
    if (!uf.isEmpty() && !(uf.size() == 2 && Fmt::ufValida(uf)))
        return { QStringLiteral("UF inválida"), QStringLiteral("A UF informada não é válida."),
            Campo::Nenhum };

    static const QRegularExpression formaEmail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!formaEmail.match(email).hasMatch())
        return { QStringLiteral("Email inválido"), QStringLiteral("O e-mail informado não é válido."),
            Campo::Email };

    // The day matters just when notices are on and the due date is a fixed day. Otherwise it
    // passes unchecked, and gravar() stores 10 if it is unusable.
    if (f.avisosAutomaticos && !f.vencimentoUltimoDia) {
        bool ok = false;
        const int dia = f.diaVencimento.trimmed().toInt(&ok);
        if (!ok || dia < 1 || dia > 28)
            return { QStringLiteral("Dia de vencimento inválido"),
                QStringLiteral("Informe um dia de vencimento entre 1 e 28."), Campo::DiaVencimento };
    }
    // Punctuation is not counted: "(11) 9876-5432" has exactly the 10 digits asked for.
    if (f.avisosAutomaticos && digitos(f.celular) < 10)
        return { QStringLiteral("Celular (WhatsApp)"),
            QStringLiteral("Com \"Avisar pacientes automaticamente\" marcado, preencha o campo \"Celular "
                           "(WhatsApp)\": ele aparece nos avisos para o paciente falar com você."),
            Campo::Celular };

    constexpr int kFolgaLembrete = 6; // hours between the confirmation request and the reminder
    // Same as asking for confirmacaoHoras of at least lembreteHoras + 6. With the reminder at 24
    // hours, 30 passes (29 < 30) and 29 is refused (29 < 29 is false).
    if (f.pedirConfirmacao && f.lembreteAtivo && !(f.lembreteHoras + kFolgaLembrete - 1 < f.confirmacaoHoras))
        return { QStringLiteral("Mensagens antes da consulta"),
            QStringLiteral(
                "O pedido de confirmação precisa sair pelo menos %1 horas antes do lembrete.\n\nEx.: "
                "confirmação 48 horas antes e lembrete 24 horas antes.")
                .arg(kFolgaLembrete),
            Campo::ConfirmacaoHoras };
    // Equal values are refused too: with a limit of 24 hours the request must go out at least 25
    // hours before.
    if (f.pedirConfirmacao && f.regraCancelamento && !(f.cancelamentoHoras < f.confirmacaoHoras))
        return { QStringLiteral("Mensagens antes da consulta"),
            QStringLiteral(
                "O pedido de confirmação sai %1 horas antes, mas a regra pede para desmarcar com %2 "
                "horas de antecedência: o paciente já receberia o pedido fora do prazo.\n\nAumente as "
                "horas da confirmação (ex.: 48) ou diminua o prazo para desmarcar.")
                .arg(f.confirmacaoHoras)
                .arg(f.cancelamentoHoras),
            Campo::ConfirmacaoHoras };
    // Reached with an empty mobile when the automatic notices are off, as the check above already
    // asks for 10 digits when they are on.
    if (f.avisoProfissional && f.canalAviso == QLatin1String("whatsapp") && digitos(f.celular) == 0)
        return { QStringLiteral("Aviso de desmarcação"),
            QStringLiteral(
                "Para receber o aviso pelo WhatsApp, preencha o seu Celular (aba Dados), ou escolha "
                "receber por e-mail."),
            Campo::Celular };
    return {};
}

QString novoIdSistema()
{
    static const QString alfabeto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString id;
    // bounded() leaves out its upper limit, so the index runs from 0 to 35. Twelve characters of
    // 36 give about 4.7 × 10^18 possible ids, drawn from the operating system's random source.
    for (int i = 0; i < 12; ++i)
        id.append(alfabeto.at(QRandomGenerator::system()->bounded(alfabeto.size())));
    return id;
}

bool gravar(const Formulario& f, int* id, QString* idSistema, QString* erro)
{
    // Covers all three statements, and each early return below leaves it unconfirmed. `id` and
    // `idSistema` must not be null; `erro` may be.
    Transacao transacao;
    if (!transacao.ativa()) {
        if (erro)
            *erro = transacao.erro();
        return false;
    }
    const bool novo = *id == 0;
    // An existing row keeps the system id the caller passes in; a new one is created for the first
    // save alone.
    const QString idGravado = novo ? novoIdSistema() : idSistema->trimmed();
    const QString inicio = Fmt::dataParaIso(f.inicioUso.trimmed());

    QSqlQuery q;
    // The 27 names here, the placeholders of the INSERT and the bind calls below must agree in
    // number and order, because values are bound by position. The UPDATE is built from this same
    // list, so both statements share the binds.
    const QString colunas = QStringLiteral(
        "nome, crp, cpf, endereco, nr, complemento, bairro, cep, cidade, uf, telefone, celular, email, "
        "inicio_uso, "
        "id_sistema, avisos_automaticos_ativo, smtp_host, smtp_porta, smtp_usuario, smtp_senha_app, "
        "smtp_remetente_nome, smtp_certificado_autoassinado, whatsapp_token, whatsapp_phone_number_id, "
        "whatsapp_template_lembrete, whatsapp_template_cobranca, dia_vencimento");
    if (novo) {
        q.prepare(QStringLiteral("INSERT INTO meu_cadastro (") + colunas
            + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?, ?)"));
    } else {
        QStringList atribuicoes;
        // Splits on a comma and one space, so the names above must be separated exactly like that.
        for (const QString& coluna : colunas.split(QStringLiteral(", ")))
            atribuicoes << coluna + QStringLiteral(" = ?");
        q.prepare(QStringLiteral("UPDATE meu_cadastro SET ") + atribuicoes.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE id = ?"));
    }
    for (const QString& valor :
        { f.nome.trimmed(), f.registro.trimmed(), f.cpf, f.endereco.trimmed(), f.numero.trimmed(),
            f.complemento.trimmed(), f.bairro.trimmed(), f.cep.trimmed(), f.cidade.trimmed(),
            f.uf.trimmed().toUpper(), f.telefone.trimmed(), f.celular.trimmed(), f.email.trimmed() })
        q.addBindValue(valor);
    q.addBindValue(inicio.isEmpty() ? nulo() : QVariant(inicio));
    q.addBindValue(idGravado);
    q.addBindValue(f.avisosAutomaticos ? 1 : 0);
    // The old direct SMTP and WhatsApp settings are no longer used: every
    // notice goes through the maker's server.
    q.addBindValue(nulo());
    q.addBindValue(587);
    q.addBindValue(nulo());
    q.addBindValue(nulo());
    q.addBindValue(nulo());
    q.addBindValue(0);
    for (int i = 0; i < 4; ++i)
        q.addBindValue(nulo());
    q.addBindValue(diaGravado(f.diaVencimento));
    // Bound last, for the WHERE that just the UPDATE has.
    if (!novo)
        q.addBindValue(*id);
    if (!executar(q, erro))
        return false;
    // Read before any other statement runs. The two updates below need the real id, and for a new
    // row *id is still 0.
    const int idLinha = novo ? q.lastInsertId().toInt() : *id;

    QSqlQuery p;
    p.prepare(QStringLiteral("UPDATE meu_cadastro SET profissao = ?, conselho = ? WHERE id = ?"));
    p.addBindValue(f.profissao);
    // The typed council is kept for "outra" alone; for other professions NULL is stored, and the
    // council comes from the catalogue through the profession key.
    p.addBindValue(f.profissao == QLatin1String("outra") ? QVariant(f.conselho.trimmed()) : nulo());
    p.addBindValue(idLinha);
    if (!executar(p, erro))
        return false;

    QSqlQuery c;
    c.prepare(QStringLiteral(
        "UPDATE meu_cadastro SET pedir_confirmacao = ?, periodo_inatividade_bloqueio = ? WHERE id = ?"));
    c.addBindValue(f.pedirConfirmacao ? 1 : 0);
    c.addBindValue(f.minutosBloqueio);
    c.addBindValue(idLinha);
    if (!executar(c, erro))
        return false;

    // The caller's id and system id are set after the commit succeeds. If it fails, a new
    // registration still has id 0 and the next attempt inserts again.
    if (!transacao.confirmar(erro))
        return false;
    *id = idLinha;
    *idSistema = idGravado;
    return true;
}

} // namespace MeuCadastroDados
