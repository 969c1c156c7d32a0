#include "phones/RetratoCelular.h"

#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "notices/AvisoDados.h"
#include "phones/FormatoNome.h"
#include "reminders/Confirmacoes.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace AgendaCelular {
namespace {

constexpr int kDias = 14;

// The phone's "HH:mm"; the stored text when it is not a valid time.
QString hora(const QString& guardado)
{
    const QString iso = ApiAvisos::horarioIso(guardado);
    return iso.isEmpty() ? guardado : iso;
}

QString campoDoCadastro(const char* coluna)
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT %1 FROM meu_cadastro WHERE id = 1 LIMIT 1").arg(QLatin1String(coluna)))
        || !q.next())
        return QString();
    return q.value(0).toString().trimmed();
}

QString dataEHora(const QString& dia, const QString& horario)
{
    return dia + QLatin1Char('|') + horario;
}

// The missed appointments of the period: date and start -> charged.
QHash<QString, bool> faltas(const QDate& de, const QDate& ate)
{
    QHash<QString, bool> mapa;
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT data, horario, cobrar FROM agenda_realizada "
                             "WHERE data BETWEEN ? AND ? AND compareceu = 0"));
    q.addBindValue(de.toString(Qt::ISODate));
    q.addBindValue(ate.toString(Qt::ISODate));
    if (q.exec()) {
        while (q.next())
            mapa.insert(dataEHora(q.value(0).toString(), q.value(1).toString()), q.value(2).toInt() == 1);
    }
    return mapa;
}

bool ehParticula(const QString& palavra)
{
    static const QStringList particulas { QStringLiteral("da"), QStringLiteral("de"), QStringLiteral("do"),
        QStringLiteral("das"), QStringLiteral("dos"), QStringLiteral("e"), QStringLiteral("di"),
        QStringLiteral("du"), QStringLiteral("d'") };
    return particulas.contains(palavra.toLower());
}

// The first character of `palavra` in upper case; a character outside the
// basic plane (an emoji) is kept whole.
QString inicial(const QString& palavra)
{
    const int tamanho = palavra.at(0).isHighSurrogate() && palavra.size() > 1 ? 2 : 1;
    return palavra.left(tamanho).toUpper();
}

struct Paciente {
    int id = 0;
    int atendimento = 0;
    QString nome;
};

Paciente pacienteDe(const Agenda::HorarioDia& h)
{
    if (h.tipo() == Agenda::HorarioDia::Tipo::Encaixe)
        return { h.excecao.idPacienteSubstituto, h.excecao.idAtendimentoSubstituto, h.excecao.nomePacienteSubstituto };
    return { h.semanal.idPaciente, h.semanal.idAtendimento, h.semanal.nomePaciente };
}

QJsonValue textoDoEstado(int estado)
{
    switch (estado) {
    case Confirmacoes::Confirmou:
        return QStringLiteral("confirmou");
    case Confirmacoes::NaoVai:
        return QStringLiteral("nao_vai");
    case Confirmacoes::Aguardando:
        return QStringLiteral("aguardando");
    default:
        return QJsonValue::Null;
    }
}

QJsonObject vaga(const Agenda::HorarioDia& h)
{
    return { { QStringLiteral("inicio"), hora(h.semanal.inicio) }, { QStringLiteral("fim"), hora(h.semanal.fim) } };
}

} // namespace

QString chaveDoItem(const Agenda::HorarioDia& horario, const QDate& data)
{
    if (horario.tipo() == Agenda::HorarioDia::Tipo::Encaixe)
        return QStringLiteral("e:%1").arg(horario.excecao.id);
    return QStringLiteral("s:%1:%2").arg(horario.semanal.id).arg(data.toString(Qt::ISODate));
}

QString versaoDoItem(const Agenda::HorarioDia& horario, const QDate& data)
{
    const Paciente p = pacienteDe(horario);
    const QString texto = QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(chaveDoItem(horario, data))
                              .arg(p.id)
                              .arg(p.atendimento)
                              .arg(data.toString(Qt::ISODate), ApiAvisos::horarioIso(horario.semanal.inicio),
                                  ApiAvisos::horarioIso(horario.semanal.fim));
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

QString abreviarNome(const QString& nome, int formato)
{
    const QString simples = nome.simplified();
    if (formato == Completo || simples.isEmpty())
        return simples;
    QStringList palavras;
    for (const QString& palavra : simples.split(QLatin1Char(' ')))
        if (!ehParticula(palavra))
            palavras.append(palavra);
    if (palavras.isEmpty())
        return simples;
    if (formato == Iniciais) {
        QStringList iniciais;
        for (const QString& palavra : palavras)
            iniciais.append(inicial(palavra) + QLatin1Char('.'));
        return iniciais.join(QLatin1Char(' '));
    }
    if (palavras.size() == 1)
        return palavras.first();
    const QString ultima = palavras.takeLast();
    return palavras.join(QLatin1Char(' ')) + QLatin1Char(' ') + inicial(ultima) + QLatin1Char('.');
}

QJsonObject montarRetrato()
{
    const int formato = lerFormatoNome();
    const QDate hoje = Relogio::hoje();
    const QDate fim = hoje.addDays(kDias - 1);
    // Window-wide reads, so the days cost a few queries each and the
    // appointments none.
    const Confirmacoes::EstadosDoPeriodo estados(hoje, fim);
    const QHash<QString, bool> ausencias = faltas(hoje, fim);

    const QList<QList<Agenda::HorarioDia>> periodo = Agenda::horariosDoPeriodo(hoje, kDias, QStringLiteral("01h00"));
    const QList<Feriados::SemAtendimento> folgas = Feriados::semAtendimentoNoPeriodo(hoje, kDias);

    QJsonArray dias;
    for (int i = 0; i < kDias; ++i) {
        const QDate data = hoje.addDays(i);
        const QString dia = data.toString(Qt::ISODate);
        const Feriados::SemAtendimento folga = folgas.value(i);
        QJsonArray itens;
        QJsonArray vagos;
        if (folga.sim)
            itens.append(QJsonObject { { QStringLiteral("tipo"), QStringLiteral("bloqueio") },
                { QStringLiteral("inicio"), QStringLiteral("00:00") }, { QStringLiteral("fim"), QStringLiteral("23:59") },
                { QStringLiteral("paciente"), QJsonValue::Null }, { QStringLiteral("confirmacao"), QJsonValue::Null },
                { QStringLiteral("observacao"), folga.motivo } });
        for (const Agenda::HorarioDia& h : periodo.value(i)) {
            const Agenda::HorarioDia::Tipo tipo = h.tipo();
            if (tipo == Agenda::HorarioDia::Tipo::Livre || tipo == Agenda::HorarioDia::Tipo::Cancelado) {
                if (!folga.sim)
                    vagos.append(vaga(h));
                continue;
            }
            const Paciente p = pacienteDe(h);
            const QJsonValue confirmacao = textoDoEstado(estados.estado(p.id, data, h.semanal.inicio));
            const auto falta = ausencias.constFind(dataEHora(dia, h.semanal.inicio));
            QJsonObject item { { QStringLiteral("tipo"), QStringLiteral("consulta") },
                { QStringLiteral("inicio"), hora(h.semanal.inicio) }, { QStringLiteral("fim"), hora(h.semanal.fim) },
                { QStringLiteral("paciente"), abreviarNome(p.nome, formato) },
                { QStringLiteral("confirmacao"), confirmacao },
                { QStringLiteral("observacao"),
                    falta == ausencias.cend()
                        ? QJsonValue(QJsonValue::Null)
                        : QJsonValue(*falta ? QStringLiteral("falta (cobrada)") : QStringLiteral("falta")) },
                { QStringLiteral("sessao"),
                    QJsonObject { { QStringLiteral("id"), chaveDoItem(h, data) },
                        { QStringLiteral("v"), versaoDoItem(h, data) } } } };
            if (!confirmacao.isNull())
                item.insert(QStringLiteral("ref"),
                    QJsonObject { { QStringLiteral("id_paciente"), QString::number(p.id) },
                        { QStringLiteral("data"), dia }, { QStringLiteral("horario"), hora(h.semanal.inicio) } });
            itens.append(item);
        }
        dias.append(QJsonObject {
            { QStringLiteral("data"), dia }, { QStringLiteral("itens"), itens }, { QStringLiteral("vagos"), vagos } });
    }

    QJsonObject retrato { { QStringLiteral("v"), 2 }, { QStringLiteral("profissional"), campoDoCadastro("nome") },
        { QStringLiteral("fuso"), QStringLiteral("America/Sao_Paulo") },
        { QStringLiteral("inicio"), hoje.toString(Qt::ISODate) }, { QStringLiteral("fim"), fim.toString(Qt::ISODate) },
        { QStringLiteral("dias"), dias } };
    const QString desde = campoDoCadastro("confirmacoes_desde");
    if (!desde.isEmpty())
        retrato.insert(QStringLiteral("respostas_desde"), desde);
    return retrato;
}

TextoDoRetrato::TextoDoRetrato(const QJsonObject& retrato)
    : m_texto(QJsonDocument(retrato).toJson(QJsonDocument::Compact))
{
    // Keys are written in order ("fuso" < "gerado_em" < "inicio" <
    // "pode_alterar" < "profissional"). A quote inside a string is always
    // escaped, so `,"inicio":` can only be a key, and the last one is the
    // document's own (the days' items come before it).
    m_antesDoInicio = m_texto.lastIndexOf(",\"inicio\":") + 1;
    m_antesDoProfissional = m_texto.lastIndexOf(",\"profissional\":") + 1;
    Q_ASSERT(m_antesDoInicio > 0 && m_antesDoProfissional > m_antesDoInicio);
}

QByteArray TextoDoRetrato::doCelular(const QString& geradoEm, const Celular& celular) const
{
    const QByteArray carimbo = QJsonDocument(QJsonObject { { QStringLiteral("gerado_em"), geradoEm } })
                                   .toJson(QJsonDocument::Compact)
                                   .mid(1); // without its "{"
    const QByteArray permissao = permissaoDoCelular(celular.celularId) ? "\"pode_alterar\":true,"
                                                                       : "\"pode_alterar\":false,";
    QByteArray saida;
    saida.reserve(m_texto.size() + carimbo.size() + permissao.size());
    saida.append(m_texto.constData(), m_antesDoInicio)
        .append(carimbo.constData(), carimbo.size() - 1) // without its "}"
        .append(',')
        .append(m_texto.constData() + m_antesDoInicio, m_antesDoProfissional - m_antesDoInicio)
        .append(permissao)
        .append(m_texto.constData() + m_antesDoProfissional, m_texto.size() - m_antesDoProfissional);
    return saida;
}

} // namespace AgendaCelular
